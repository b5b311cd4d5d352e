#include "platform/ipc/ipc_object.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/ipc/ipc_name.h"
#include "platform/base/no_destructor.h"
#include "platform/base/unique_fd.h"

namespace ce::detail {
namespace {

constexpr std::uint32_t kMagic = 0x4B56524F;  // "ORVK"
constexpr std::uint16_t kVersion = 1;

int flockRetry(int fd, int operation) {
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

using FileKey = std::pair<dev_t, ino_t>;

}  // namespace

class SharedObject {
  public:
    SharedObject(UniqueFd fd, void* mapping, std::size_t size, FileKey key)
        : fd_(std::move(fd)), mapping_(mapping), size_(size), key_(key) {}
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;
    // Unmap before the descriptor closes: once our LOCK_SH is gone a creator may rebuild the file.
    ~SharedObject() { ::munmap(mapping_, size_); }

    void* mapping() const { return mapping_; }
    const FileKey& key() const { return key_; }

    int handles = 0;  // guarded by the registry's mutex
    std::atomic<long> owned{0};

  private:
    UniqueFd fd_;  // holds flock(LOCK_SH) for this process
    void* mapping_;
    std::size_t size_;
    FileKey key_;
};

namespace {

struct Registry {
    std::mutex mutex;
    std::map<FileKey, std::unique_ptr<SharedObject>> objects;
};

// Never destroyed: see the header on owned mutexes at exit.
Registry& registry() {
    static NoDestructor<Registry> instance;
    return *instance;
}

void* mapFile(int fd, std::size_t size) {
    void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return mapping == MAP_FAILED ? nullptr : mapping;
}

// Whether the file holds a whole object of this type. Its size and header are read with system
// calls, not through a mapping: touching a mapping beyond the end of a file that was cut short
// raises SIGBUS, where fstat and pread only report what is there.
bool holdsObject(int fd, const ObjectType& type) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(type.size)) return false;
    ObjectHeader header;
    if (::pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return false;
    return header.magic == kMagic && header.version == kVersion && header.kind == type.kind &&
           header.size == type.size;
}

// Called with the guard held and nobody holding the file: rebuild it from zeroes. The zeroes are
// written over the old bytes rather than by truncating the file to nothing first: on ext4 a
// truncation to zero frees the blocks (a synchronous discard where the file system is mounted
// with it) and makes the next close flush the file, which cost milliseconds for every mutex that
// a process created anew, several times per recalculation of the engine.
void* buildFile(int fd, const ObjectType& type) {
    if (::ftruncate(fd, static_cast<off_t>(type.size)) != 0) return nullptr;
    void* mapping = mapFile(fd, type.size);
    if (mapping == nullptr) return nullptr;
    std::memset(mapping, 0, type.size);
    if (!type.build(mapping)) {
        ::munmap(mapping, type.size);
        return nullptr;
    }
    // The header goes last, so that a file left by a creator killed half-way never validates.
    const ObjectHeader header{kMagic, kVersion, type.kind, type.size, 0};
    std::memcpy(mapping, &header, sizeof header);
    return mapping;
}

}  // namespace

ObjectRef& ObjectRef::operator=(ObjectRef&& other) noexcept {
    if (this != &other) {
        reset();
        object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
}

ObjectRef ObjectRef::clone() const {
    if (object_ == nullptr) return ObjectRef();
    std::lock_guard lock(registry().mutex);
    ++object_->handles;
    return ObjectRef(object_);
}

void ObjectRef::reset() {
    if (object_ == nullptr) return;
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    if (--object_->handles == 0 && object_->owned.load() == 0) reg.objects.erase(object_->key());
    object_ = nullptr;
}

void* ObjectRef::object() const {
    return object_->mapping();
}

std::atomic<long>& ObjectRef::ownedCount() const {
    return object_->owned;
}

std::optional<Attached> attachObject(const DeviceRoot& root, const ObjectType& type,
                                     std::u16string_view name, AttachMode mode) {
    const auto encoded = encodeObjectName(name);
    if (!encoded) return std::nullopt;
    const auto dir = root.ipcDir();
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;

    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    const UniqueFd guard(
        ::open((dir / "guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!guard || flockRetry(guard.get(), LOCK_EX) != 0) return std::nullopt;

    const auto path = dir / (std::string(1, type.prefix) + "." + *encoded);
    const int flags =
        O_RDWR | O_CLOEXEC | O_NOFOLLOW | (mode == AttachMode::CreateOrOpen ? O_CREAT : 0);
    UniqueFd fd(::open(path.c_str(), flags, 0600));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;

    const FileKey key{st.st_dev, st.st_ino};
    if (const auto it = reg.objects.find(key); it != reg.objects.end()) {
        // This process holds the object, so none of our programs rebuilt it; a file damaged
        // from outside (cut short) gets no further handle, whose first use would fault.
        if (!holdsObject(fd.get(), type)) return std::nullopt;
        ++it->second->handles;
        return Attached{ObjectRef(it->second.get()), true};
    }

    void* mapping = nullptr;
    bool existed = false;
    if (flockRetry(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        // Nobody holds the object: it does not exist, whatever the file still says, and a file
        // cut short or overwritten is rebuilt like any other.
        if (mode == AttachMode::OpenExisting) return std::nullopt;
        mapping = buildFile(fd.get(), type);
        // Only our own code takes LOCK_EX, and only under the guard: the downgrade cannot block.
        if (mapping != nullptr && flockRetry(fd.get(), LOCK_SH | LOCK_NB) != 0) {
            ::munmap(mapping, type.size);
            mapping = nullptr;
        }
    } else if (errno == EWOULDBLOCK) {
        existed = true;
        // Checked under our LOCK_SH: from here on none of our programs may rebuild the file. A
        // live object whose file is damaged is refused; rebuilding it would take the mutex from
        // an owner that still counts on it.
        if (flockRetry(fd.get(), LOCK_SH | LOCK_NB) != 0 || !holdsObject(fd.get(), type)) {
            return std::nullopt;
        }
        mapping = mapFile(fd.get(), type.size);
    }
    if (mapping == nullptr) return std::nullopt;

    auto object = std::make_unique<SharedObject>(std::move(fd), mapping, type.size, key);
    object->handles = 1;
    SharedObject* raw = object.get();
    reg.objects.emplace(key, std::move(object));
    return Attached{ObjectRef(raw), existed};
}

}  // namespace ce::detail
