#pragma once
// gbRename: the original name or a custom name with tokens, the case option,
// the token menu and the preview of the name the chosen preview photo gets.
#include "core/output/naming.h"
#include "gui/output/jobbinding.h"

#include <QGroupBox>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace kelbrin::gui {

class CounterWindow;
class DateWindow;
class TimeWindow;

class RenameBox : public QGroupBox {
    Q_OBJECT
public:
    RenameBox(const JobBinding& binding, CounterWindow* counter, DateWindow* date, TimeWindow* time,
        QWidget* parent);

    void refresh();
    // Shows in lblPreviewRename the name the photo at `path` (1-based place
    // `position` in the preview list) would get; no photo: just the extension.
    void updateRenamePreview(const QString& path, int position);
    // The preview again, for the main window's preview photo.
    void updatePreview();

    QMenu* tokenMenu() const { return m_menu; }

private:
    void showTokenMenu();
    void appendToken(const QString& token);
    void showNamePreview();
    PhotoDetails detailsOf(const QString& path);

    JobBinding m_binding;
    bool m_updating = false;
    // the custom pattern typed before "Original Name" was chosen
    QString m_typedPattern;
    CounterWindow* m_counter;
    DateWindow* m_date;
    TimeWindow* m_time;

    QComboBox* m_rename = nullptr;
    QLineEdit* m_name = nullptr;
    QToolButton* m_add = nullptr;
    QCheckBox* m_cases = nullptr;
    QComboBox* m_caseList = nullptr;
    QCheckBox* m_toLastDot = nullptr;
    QComboBox* m_sameName = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_previewNames = nullptr;
    QString m_detailsPath; // the photo whose header m_details holds
    PhotoDetails m_details;
    QMenu* m_menu = nullptr;
    QList<QAction*> m_tokens;
};

} // namespace kelbrin::gui
