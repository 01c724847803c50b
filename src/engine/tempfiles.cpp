#include "engine/tempfiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <utility>
#include <vector>

namespace kelbrin::engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = ".kbtmp-";
constexpr const char* kLockSuffix = ".lock";
constexpr std::time_t kDay = 24 * 60 * 60;

std::string randomHex16()
{
    static std::atomic<unsigned> counter { 0 };
    std::random_device random;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random() ^ counter.fetch_add(1));
    return text;
}

// ".kbtmp-<owner>-<random><extension>"
const std::regex& ownedPattern()
{
    static const std::regex re(R"(^\.kbtmp-([0-9a-f]{16})-[0-9a-f]{16}(\.[^.]*)?$)");
    return re;
}

// ".kbtmp-<owner>.lock"
const std::regex& lockPattern()
{
    static const std::regex re(R"(^\.kbtmp-([0-9a-f]{16})\.lock$)");
    return re;
}

// ".kbtmp-<host>-<process>-<random><extension>", from earlier versions
const std::regex& earlierPattern()
{
    static const std::regex re(R"(^\.kbtmp-[0-9a-f]{8}-[0-9]+-[0-9a-f]{16}(\.[^.]*)?$)");
    return re;
}

std::string lockName(const std::string& owner)
{
    return kPrefix + owner + kLockSuffix;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// flock's answer when the file system keeps no locks: such a folder has no
// owners to ask, only ages.
bool noWorkingLocks(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL;
}

// The lock files this process holds, one per folder, and how many
// TemporaryFilesInUse want them kept.
struct LockFile {
    std::string path;
    int fd = -1;
};

struct Registry {
    std::mutex mutex;
    int inUse = 0;
    std::map<std::pair<dev_t, ino_t>, LockFile> locks;
};

// Never destroyed: a temporary file may still be made while statics go away.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

bool stillOurs(const LockFile& lock)
{
    struct stat held { };
    struct stat there { };
    return ::fstat(lock.fd, &held) == 0 && ::lstat(lock.path.c_str(), &there) == 0
        && sameFile(held, there);
}

void release(LockFile& lock)
{
    if (stillOurs(lock))
        ::unlink(lock.path.c_str());
    ::close(lock.fd); // drops the lock
}

// Makes and locks this process's lock file in `folder`, unless it holds it
// already. Called with the registry locked. Without a lock file (a file
// system without locks, a name that cannot be made) the temporary files
// are still written: they then fall under the age rule only.
void holdLockIn(Registry& r, const fs::path& folder)
{
    struct stat info { };
    if (::stat(folder.c_str(), &info) != 0)
        return;
    const std::pair<dev_t, ino_t> key { info.st_dev, info.st_ino };
    if (const auto it = r.locks.find(key); it != r.locks.end()) {
        if (stillOurs(it->second))
            return;
        // removed under us (by hand, or by a cleaner on a file system
        // without locks): make it again
        ::close(it->second.fd);
        r.locks.erase(it);
    }
    const std::string path = (folder / lockName(temporaryOwnerTag())).string();
    // A cleaner may take the lock between our open and our flock and remove
    // the file (it holds no temporary files of ours yet): then make it again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0)
            return;
        LockFile lock { path, fd };
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && !noWorkingLocks(errno)) {
            ::close(fd);
            continue;
        }
        if (!stillOurs(lock)) {
            ::close(fd);
            continue;
        }
        r.locks.emplace(key, lock);
        return;
    }
}

} // namespace

TemporaryFilesInUse::TemporaryFilesInUse()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    ++r.inUse;
}

TemporaryFilesInUse::~TemporaryFilesInUse()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (--r.inUse > 0)
        return;
    for (auto& [key, file] : r.locks)
        release(file);
    r.locks.clear();
}

const std::string& temporaryOwnerTag()
{
    static const std::string tag = randomHex16();
    return tag;
}

Result<std::string> createTemporaryBeside(const std::string& target)
{
    const fs::path t(target);
    const fs::path folder = t.has_parent_path() ? t.parent_path() : fs::path(".");
    const std::string stem = kPrefix + temporaryOwnerTag() + "-";
    Registry& r = registry();
    // held until the file exists, so that the lock cannot be released between
    std::lock_guard lock(r.mutex);
    holdLockIn(r, folder);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const fs::path temp = folder / (stem + randomHex16() + t.extension().string());
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return temp.string();
        }
        if (errno != EEXIST)
            return Result<std::string>::failure(
                "cannot write in \"" + folder.string() + "\": " + std::strerror(errno));
    }
    return Result<std::string>::failure(
        "cannot create a temporary file in \"" + folder.string() + "\"");
}

bool isTemporaryName(const std::string& fileName)
{
    return fileName.rfind(kPrefix, 0) == 0
        && (std::regex_match(fileName, ownedPattern())
            || std::regex_match(fileName, earlierPattern()));
}

int removeStaleTemporaries(const std::string& folder, std::time_t runStart)
{
    const fs::path dir(folder);
    std::map<std::string, std::vector<fs::path>> owned; // by owner
    std::set<std::string> lockFiles; // owners with a lock file here
    std::vector<fs::path> earlier;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kPrefix, 0) != 0)
            continue;
        std::smatch m;
        if (std::regex_match(name, m, ownedPattern()))
            owned[m[1].str()].push_back(it->path());
        else if (std::regex_match(name, m, lockPattern()))
            lockFiles.insert(m[1].str());
        else if (std::regex_match(name, earlierPattern()))
            earlier.push_back(it->path());
    }

    // a file modified at or after the start is never touched: its writer may
    // have made it an instant ago and not locked its lock file yet
    const auto modifiedBefore = [](const fs::path& file, std::time_t when) {
        struct stat info { };
        return ::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime < when;
    };
    int removed = 0;
    const auto removeIfBefore = [&](const std::vector<fs::path>& files, std::time_t when) {
        bool all = true;
        for (const fs::path& file : files) {
            if (modifiedBefore(file, when) && ::unlink(file.c_str()) == 0)
                ++removed;
            else
                all = false;
        }
        return all;
    };
    const std::time_t dayBefore = runStart - kDay;
    removeIfBefore(earlier, dayBefore);

    std::set<std::string> owners = lockFiles;
    for (const auto& [owner, files] : owned)
        owners.insert(owner);
    owners.erase(temporaryOwnerTag());
    for (const std::string& owner : owners) {
        const auto files = owned.find(owner);
        const std::vector<fs::path> temporaries
            = files == owned.end() ? std::vector<fs::path>() : files->second;
        const fs::path lockPath = dir / lockName(owner);
        const int fd = lockFiles.count(owner) != 0
            ? ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)
            : -1;
        struct stat lockInfo { };
        if (fd < 0 || ::fstat(fd, &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode)) {
            // no owner to ask
            if (fd >= 0)
                ::close(fd);
            removeIfBefore(temporaries, dayBefore);
            continue;
        }
        if (lockInfo.st_mtime >= runStart) {
            ::close(fd); // just made: its owner is about to lock it
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (noWorkingLocks(errno) && removeIfBefore(temporaries, dayBefore)
                && modifiedBefore(lockPath, dayBefore))
                ::unlink(lockPath.c_str());
            ::close(fd);
            continue;
        }
        // its owner is gone: its temporary files, then its lock file
        struct stat there { };
        if (removeIfBefore(temporaries, runStart) && ::lstat(lockPath.c_str(), &there) == 0
            && sameFile(there, lockInfo))
            ::unlink(lockPath.c_str());
        ::close(fd);
    }
    return removed;
}

} // namespace kelbrin::engine
