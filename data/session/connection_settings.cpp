#include "data/session/connection_settings.h"

#include <sys/stat.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "data/session/config_ini.h"
#include "util/cipher.h"
#include "util/file_change_watch.h"
#include "util/program_folder.h"
#include "util/text.h"

namespace zelto {

namespace {

const char* const kDefaultPasswordKey = "Q-RUVNO";

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

unsigned ConnectionSettings::Port() const {
    std::string_view t = TrimView(port_text);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size() || value > 65535) return 0;
    return value;
}

std::string ConnectionSettings::Key() const {
    std::string key;
    key.reserve(host.size() + port_text.size() + database.size() + user.size() + password.size() + 5 * 4);
    for (const std::string* part : {&host, &port_text, &database, &user, &password}) {
        char digits[24];
        key.append(digits, std::to_chars(digits, digits + sizeof digits, part->size()).ptr);
        key += ':';
        key += *part;
    }
    return key;
}

std::string PasswordKey() {
    if (const char* env = std::getenv("ZELTO_DB_PASSWORD_KEY"); env && *env) return env;
    std::ifstream in(GetProgramFolder() + "senha.key", std::ios::binary);
    std::string line;
    if (in && std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty()) return line;
    }
    return kDefaultPasswordKey;
}

std::string DecodeStoredPassword(const std::string& stored) { return XorCipherText(stored, PasswordKey()); }
std::string EncodePasswordForStorage(const std::string& password) {
    return XorCipherText(password, PasswordKey());
}

namespace {

// What a file looked like when the settings were last read from it.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t changed_ns = 0;  // the later of modification and status change

    bool operator==(const FileStamp&) const = default;
};

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

FileStamp StampOf(const std::string& path) {
    struct stat st;
    FileStamp stamp;
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.changed_ns = std::max(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim));
    return stamp;
}

ConnectionSettings ReadSettingsFromFiles() {
    std::string ini = ReadIniFileText(ConfigIniPath());
    ConnectionSettings s;
    std::string host = FindIniValue(ini, "DADOS", "HOST", "127.0.0.1");
    std::string database = FindIniValue(ini, "DADOS", "BANCO", "");
    s.user = FindIniValue(ini, "DADOS", "USER", "");
    std::string stored = FindIniValue(ini, "DADOS", "SENHA", "");
    s.password = stored.empty() ? std::string() : DecodeStoredPassword(stored);
    s.port_text = FindIniValue(ini, "DADOS", "PORTA", "3306");
    if (FileExists(GetProgramFolder() + "ruvezirad.force")) {
        s.host = "127.0.0.1";
        s.database = "ruvezirad";
    } else {
        s.host = std::move(host);
        s.database = std::move(database);
    }
    return s;
}

// The files behind the settings, as they stand now.
struct SettingsSources {
    std::string folder, env_key;
    FileStamp ini, key_file, force_file;
    bool operator==(const SettingsSources&) const = default;
};

SettingsSources CurrentSources() {
    SettingsSources now;
    now.folder = GetProgramFolder();
    if (const char* env = std::getenv("ZELTO_DB_PASSWORD_KEY")) now.env_key = env;
    now.ini = StampOf(ConfigIniPath());
    now.key_file = StampOf(now.folder + "senha.key");
    now.force_file = StampOf(now.folder + "ruvezirad.force");
    return now;
}

// A file changed within the last two seconds may change again within the
// file system's time granularity without its stamp moving: such settings are
// read again on every call until the files have been quiet for a while.
bool RecentlyChanged(const SettingsSources& sources) {
    timespec now_ts{};
    clock_gettime(CLOCK_REALTIME, &now_ts);
    const int64_t quiet_since = Nanoseconds(now_ts) - int64_t{2} * 1000000000;
    for (const FileStamp* f : {&sources.ini, &sources.key_file, &sources.force_file})
        if (f->exists && f->changed_ns > quiet_since) return true;
    return false;
}

// The settings as last read, and what they were read from.
struct SettingsCache {
    std::mutex mutex;
    std::shared_ptr<FileChangeWatch> watch;  // on the program folder the settings were read from
    std::optional<ConnectionSettings> settings;
    std::string env_key;  // ZELTO_DB_PASSWORD_KEY when they were read
    std::optional<SettingsSources> sources;  // without a watch: the files' stamps then
    std::atomic<uint64_t> reads{0};
};

SettingsCache& Cache() {
    static SettingsCache* cache = new SettingsCache;  // request threads may outlive static destruction
    return *cache;
}

std::string EnvironmentKey() {
    const char* env = std::getenv("ZELTO_DB_PASSWORD_KEY");
    return env ? env : "";
}

ConnectionSettings ReadAndCount(SettingsCache& cache) {
    cache.reads.fetch_add(1, std::memory_order_relaxed);
    return ReadSettingsFromFiles();
}

// Without a watch: the files are read again when a stamp moved, or while they
// changed too recently for their stamps to tell.
ConnectionSettings ReadByStamps(SettingsCache& cache) {
    SettingsSources sources = CurrentSources();
    const bool recent = RecentlyChanged(sources);
    {
        std::lock_guard lock(cache.mutex);
        if (!recent && cache.sources == sources) return *cache.settings;
    }
    ConnectionSettings settings = ReadAndCount(cache);
    std::lock_guard lock(cache.mutex);
    cache.settings = settings;
    if (recent) cache.sources.reset();
    else cache.sources = std::move(sources);
    return settings;
}

}  // namespace

ConnectionSettings ReadConnectionSettings() {
    // Every connection takes the settings as the files say now, so an edited
    // Config.ini takes effect on the next one. The kernel tells when one of
    // the files changed (one system call that reads nothing); they are read
    // again only then.
    SettingsCache& cache = Cache();
    const std::string folder = GetProgramFolder();
    std::shared_ptr<FileChangeWatch> watch;
    {
        std::lock_guard lock(cache.mutex);
        if (!cache.watch || cache.watch->Folder() != folder) {
            cache.watch = std::make_shared<FileChangeWatch>(
                folder, std::vector<std::string>{"Config.ini", "senha.key", "ruvezirad.force"});
            cache.settings.reset();
            cache.sources.reset();
        }
        watch = cache.watch;
    }
    if (!watch->Active()) return ReadByStamps(cache);
    const std::string env_key = EnvironmentKey();
    // News are taken only under the lock, so a thread that finds none because
    // another is taking them waits below for that one's reading.
    const bool news = watch->HasNews();
    std::lock_guard lock(cache.mutex);
    if (cache.watch != watch) return ReadAndCount(cache);  // the program folder moved meanwhile
    if (news && watch->TakeNews()) cache.settings.reset();
    if (!cache.settings || cache.env_key != env_key) {
        watch->Rearm();
        cache.settings = ReadAndCount(cache);
        cache.env_key = env_key;
    }
    return *cache.settings;
}

uint64_t ConnectionSettingsReads() { return Cache().reads.load(std::memory_order_relaxed); }

}  // namespace zelto
