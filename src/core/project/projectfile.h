#pragma once
// Project files (".kbpj"): a whole job in INI form.
//
// Sections, in the order written: AddPhoto (0lvPhoto, 1lvPhoto, ... then an
// empty key of the next index), frmCounter, frmDate, frmTime, Filters
// (0lstFilter ... "name:True:value", then an empty key), Rename, Resize, Output,
// Format. Keys are the names of the controls whose values they hold.
#include "core/app/result.h"
#include "core/ini/mdini.h"
#include "core/job/job.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelbrin {

// Writes the job to the path, replacing the file whole. The text goes to a
// temporary file first and replaces the old file only when complete, so a
// failed save leaves the previous project intact. Fails, saying why, when the
// file cannot be written or a value cannot be stored (a line break in a path
// or text).
Outcome writeProject(const QString& path, const Job& job);

// The text writeProject writes.
Result<QByteArray> projectFileText(const Job& job);

struct ProjectReadResult {
    bool complete = false; // every key was read
    QString stoppedAt; // "section/key" where reading stopped, else empty
    // the listed photos that were not found, in list order
    QStringList missingPhotos;
};

struct ProjectReadCallbacks {
    // progress 0, 10, 20, ... 90 as the reading goes on
    std::function<void(int)> progress;
    // whether a listed photo still exists (default: a regular file)
    std::function<bool(const QString&)> photoExists;
    // after each photo and each filter entry, for a caller that keeps a window live
    std::function<void()> yield;
    // told of a project file that is missing, once for each key read
    mdINI::MissingFileHandler missingFile;
    // Keeps photos that were not found in the list, so that it keeps the
    // project's rows (a run reports them); by default they are left out.
    bool keepMissingPhotos = false;
};

// Reads the project at the path into the job, which the caller has given an
// empty photo list and chain. Photos whose files are gone are left out (unless
// the callbacks keep them) and named in the result. Reading
// stops at the first value that cannot be set (missing, empty, or not of the
// control's kind) and at a filter line with fewer than two colons: what was read
// before stays, every later setting keeps its previous value. A missing file is
// reported through the INI module's missing-file handler, once for each of the
// first three lookups, as each of them fails.
ProjectReadResult readProject(
    const QString& path, Job& job, const ProjectReadCallbacks& callbacks = {});

} // namespace kelbrin

namespace kelbrin {

// The project a command line names: its first argument with enclosing quotes
// removed, when it ends in ".kbpj" in any case; nothing otherwise.
std::optional<QString> projectFromCommandLine(const QString& argument);

} // namespace kelbrin
