#pragma once
// The document side of a viewer (GdViewer1, ...): opens a file, renders its
// pages (PDF at 110 dpi), hands the rendered page to an imaging object by
// handle, and reports the five document-information texts of a PDF. The
// window's viewer widget draws what this model holds; the processing run uses
// it without any widget.
//
// viewerStatus() reads 0 after success. No exception leaves an operation.
// One model is used by one thread at a time.
#include <QString>
#include <QtGlobal>

#include <string>

namespace kelbrin::platform {

class ViewerModel {
public:
    ViewerModel() = default;
    ~ViewerModel();
    ViewerModel(const ViewerModel&) = delete;
    ViewerModel& operator=(const ViewerModel&) = delete;

    // Opens a file and renders its first page.
    void viewerDisplayFile(const QString& path);
    // Shows an image of an imaging object (the handle stays the caller's).
    void viewerDisplayImage(qint32 handle);
    qint32 viewerPageCount() const { return m_pages; }
    // Renders page n (1-based) of the open document.
    void viewerDisplayPage(qint32 page);
    // The handle of the rendered page, 0 when none; owned by the viewer until
    // viewerClear or viewerClose (an imaging object adopts a copy).
    qint32 viewerImageHandle() const { return m_rendered ? m_rendered : m_shown; }
    qint32 viewerStatus() const { return m_status; }
    QString viewerMessage() const { return m_message; }
    // The document-information texts of an open PDF: A author, B title,
    // C subject, D keywords, E creator. Empty for other files.
    QString viewerPdfInfoA() const { return m_author; }
    QString viewerPdfInfoB() const { return m_title; }
    QString viewerPdfInfoC() const { return m_subject; }
    QString viewerPdfInfoD() const { return m_keywords; }
    QString viewerPdfInfoE() const { return m_creator; }
    // Empties the view (the document stays open).
    void viewerClear();
    // Closes the document.
    void viewerClose();
    void viewerRedraw() { m_status = 0; }

private:
    bool fail(qint32 status, const QString& message);
    void dropRendered();

    std::string m_path;
    qint32 m_pages = 0;
    qint32 m_rendered = 0; // owned
    qint32 m_shown = 0; // not owned
    qint32 m_status = 0;
    QString m_message;
    QString m_title, m_author, m_subject, m_keywords, m_creator;
};

} // namespace kelbrin::platform
