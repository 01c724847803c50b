#pragma once
// gbFormat: the output format list and, below it, the options panel of the
// chosen format (none for BMP, TGA, ICO, WBMP, PNM and XPM).
#include "gui/output/jobbinding.h"

#include <QGroupBox>

#include <map>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QRadioButton;
class QSlider;
class QStackedWidget;

namespace kelbrin::gui {

class FormatBox : public QGroupBox {
    Q_OBJECT
public:
    FormatBox(const JobBinding& binding, QWidget* parent);

    // Shows the job's values.
    void refresh();

Q_SIGNALS:
    // The format changed (the output-name preview follows its extension).
    void formatChanged();

private:
    // The options panel of a format; an empty one for a format without options.
    QWidget* panelFor(OutputFormat format) const;
    QSlider* makeSlider(const char* name, int min, int max, QLabel* valueLabel);

    JobBinding m_binding;
    bool m_updating = false;

    QComboBox* m_format = nullptr;
    QStackedWidget* m_panels = nullptr;
    std::map<OutputFormat, QWidget*> m_panelOf;
    QWidget* m_none = nullptr;
    QGroupBox* m_gif = nullptr;
    QGroupBox* m_jpg2000 = nullptr;
    QGroupBox* m_jpg = nullptr;
    QGroupBox* m_pdf = nullptr;
    QGroupBox* m_png = nullptr;
    QGroupBox* m_tiff = nullptr;
    QGroupBox* m_exr = nullptr;
    QGroupBox* m_webp = nullptr;
    QGroupBox* m_avif = nullptr;
    QGroupBox* m_heic = nullptr;
    QGroupBox* m_jxl = nullptr;

    QSlider* m_jpgQuality = nullptr;
    QLabel* m_jpgValue = nullptr;
    QRadioButton* m_jpg8 = nullptr;
    QRadioButton* m_jpg24 = nullptr;
    QCheckBox* m_jpgProgressive = nullptr;
    QSlider* m_jp2Rate = nullptr;
    QLabel* m_jp2Value = nullptr;
    QComboBox* m_tiffCompression = nullptr;
    QLabel* m_tiffQualityLabel = nullptr;
    QSlider* m_tiffQuality = nullptr;
    QLabel* m_tiffQualityValue = nullptr;
    QComboBox* m_tiffDepth = nullptr;
    QCheckBox* m_tiffSingle = nullptr;
    QRadioButton* m_gifNoInterlace = nullptr;
    QRadioButton* m_gifInterlace = nullptr;
    QCheckBox* m_gifSingle = nullptr;
    QLabel* m_frameIntervalLabel = nullptr;
    QComboBox* m_frameInterval = nullptr;
    QComboBox* m_exrCompression = nullptr;
    QSlider* m_pdfQuality = nullptr;
    QLabel* m_pdfValue = nullptr;
    QCheckBox* m_pdfSingle = nullptr;
    QCheckBox* m_listDocument = nullptr; // chkOneDocument
    QComboBox* m_metadata = nullptr; // cboMetadata
    QComboBox* m_colourOut = nullptr; // cboColourOut
    QLabel* m_maxKBLabel = nullptr;
    QLineEdit* m_maxKB = nullptr; // txtMaxKB
    QLabel* m_maxKBUnit = nullptr;
    QRadioButton* m_png24 = nullptr;
    QRadioButton* m_png32 = nullptr;

    // A quality slider with its number, and a "Lossless" check box where the
    // format has one, for the formats of the Extras section.
    struct QualityPanel {
        QGroupBox* box = nullptr;
        QSlider* quality = nullptr;
        QLabel* value = nullptr;
        QCheckBox* lossless = nullptr;
    };
    QualityPanel makeQualityPanel(const char* format, bool withLossless);
    QualityPanel m_webpPanel;
    QualityPanel m_avifPanel;
    QualityPanel m_heicPanel;
    QualityPanel m_jxlPanel;
};

} // namespace kelbrin::gui
