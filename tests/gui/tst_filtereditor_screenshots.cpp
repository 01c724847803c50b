// Draws the filter editor with a few of its panels offscreen and saves PNG
// pictures of it: into the folder KELBRIN_SCREENSHOT_DIR names when it is set
// (scripts/screenshots.sh sets it to docs/screenshots/ for the README),
// otherwise into a temporary folder. Every picture is read back and must have
// the window's size and more than one colour. The first photo of
// KELBRIN_SCREENSHOT_PHOTOS (paths separated by ":") is shown when there is
// one, a generated image otherwise.
#include "gui/editor/editorinputs.h"
#include "gui/editor/filtereditor.h"
#include "gui/viewer/imageviewer.h"
#include "support/guitestsupport.h"
#include "support/scripteddialogs.h"
#include "support/widgetpicture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

using kelbrin::FilterKind;
namespace gui = kelbrin::gui;
namespace editor = kelbrin::gui::editor;

class FilterEditorScreenshots : public QObject {
    Q_OBJECT

private:
    QString m_folder;
    QString m_photo;
    QString m_textPhoto; // a smaller photo, on which the text is easy to see
    QTemporaryDir m_scratch;

    void shoot(FilterKind kind, const QString& value, const QString& name,
        const QString& photo = QString())
    {
        kelbrin::test::ScriptedDialogs answers;
        gui::ScopedDialogs seam(&answers);
        editor::FilterEditorWindow window;
        if (value.isEmpty())
            window.prepareNew(kind, photo.isEmpty() ? m_photo : photo, gui::ImageViewer::ZoomFit);
        else
            window.prepareEdit(
                kind, value, photo.isEmpty() ? m_photo : photo, gui::ImageViewer::ZoomFit);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitFor([&] { return !window.isPreviewBusy(); }, 120000));
        QVERIFY(kelbrin::test::waitForLayout(&window, window.size()));
        const QString path = QDir(m_folder).filePath(name);
        const QString problem = kelbrin::test::saveWidgetPicture(&window, path);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        qInfo("wrote %s", qPrintable(path));
        window.pressCancel();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        m_folder = qEnvironmentVariable("KELBRIN_SCREENSHOT_DIR");
        if (m_folder.isEmpty())
            m_folder = m_scratch.filePath(QStringLiteral("pictures"));
        QVERIFY(QDir().mkpath(m_folder));
        const QStringList photos = qEnvironmentVariable("KELBRIN_SCREENSHOT_PHOTOS")
                                       .split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (!photos.isEmpty()) {
            m_photo = photos.first();
            m_textPhoto = photos.value(2, m_photo);
        } else {
            m_photo = m_scratch.filePath(QStringLiteral("harbour.jpg"));
            QVERIFY(kelbrin::test::writeTestImage(m_photo, QSize(1200, 800)));
            m_textPhoto = m_photo;
        }
    }

    void panels()
    {
        shoot(FilterKind::Emboss, QStringLiteral("1"), QStringLiteral("editor-general.png"));
        shoot(FilterKind::HueSaturation, QStringLiteral("30;40;0"),
            QStringLiteral("editor-hue-saturation.png"));
        QSize size(1200, 800);
        if (const QImage header(m_photo); !header.isNull())
            size = header.size();
        shoot(FilterKind::Crop,
            QStringLiteral("%1;%2;%3;%4")
                .arg(size.width() / 4)
                .arg(size.height() / 5)
                .arg(size.width() / 2)
                .arg(size.height() / 2),
            QStringLiteral("editor-crop.png"));
        const editor::FontNames fonts = editor::fontNames();
        shoot(FilterKind::WatermarkText,
            QStringLiteral("Kelbrin;%1;96;True;False;16777215;1;RightBottom;%2;16")
                .arg(fonts.families.value(fonts.lgArial))
                .arg(fonts.lgArial),
            QStringLiteral("editor-watermark-text.png"), m_textPhoto);
    }
};

KELBRIN_GUI_TEST_MAIN(FilterEditorScreenshots)
#include "tst_filtereditor_screenshots.moc"
