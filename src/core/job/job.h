#pragma once
// The whole job of the main window: photos, filter chain and settings.
#include "core/filters/filterentry.h"
#include "core/output/jobsettings.h"
#include "core/photos/photoentry.h"

#include <QList>

namespace kelbrin {

struct Job {
    QList<PhotoEntry> photos;
    QList<FilterEntry> chain;
    JobSettings settings;

    friend bool operator==(const Job&, const Job&) = default;
};

} // namespace kelbrin
