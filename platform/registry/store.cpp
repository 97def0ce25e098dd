// The registry store over SQLite: connection, transactions, schema and the rows of keys and values.
#include "store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include "winhost/host.h"

namespace winhost::reg {
namespace {

// How long one call waits in all for a store that another process holds locked before it fails
// with ERROR_LOCK_VIOLATION: long enough for any normal transaction of another process to end,
// short enough that an installer meeting a stuck lock reports it instead of hanging.
constexpr auto kLockWait = std::chrono::milliseconds(5000);

// Every Run call in this process takes this lock first, so the one shared Store, its connection
// and its statement cache are used by one thread at a time.
std::mutex storeMutex;
// Created by the first Run call and then reused by every later call; it is never deleted.
Store* theStore = nullptr;

// A store that fails while it is being opened is reported as one that cannot be opened,
// whatever SQLite found wrong with it (a folder, no permission, not a database).
struct OpenError {
    // The SQLite result code behind the failure; a busy code is still retried by Run, and any
    // other one becomes ERROR_CANTOPEN.
    int code;
};

// The mask keeps only the primary code, so an extended code maps like its base:
// SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY, which gives ERROR_LOCK_VIOLATION.
DWORD Win32FromSqlite(int code) {
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_CANTOPEN;
    case SQLITE_READONLY:
    case SQLITE_FULL:
        return ERROR_CANTWRITE;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return ERROR_REGISTRY_CORRUPT;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // The file is locked by another process (its documented meaning).
        return ERROR_LOCK_VIOLATION;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

// These are the only failures Run retries while keeping the connection open; every other failure
// closes it.
bool IsBusy(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

// The thrown StoreError unwinds to Run, which rolls back the open transaction and maps the code to
// a Win32 error.
void Check(int rc) {
    if (rc != SQLITE_OK) throw StoreError{rc};
}

// One use of a cached prepared statement; resets it when done.
class Query {
public:
    // The statement belongs to the Store's cache, keyed by the SQL text, so two Query objects on
    // the same text must not be alive at once, and none may outlive Close.
    Query(Store& store, const char* sql) : st_(store.Prepare(sql)) {}
    ~Query() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Int(int i, int64_t v) {
        Check(sqlite3_bind_int64(st_, i, v));
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the UTF-8 bytes, which is needed because the local string
    // dies when this method returns.
    Query& Text(int i, std::u16string_view v) {
        std::string utf8 = Utf16ToUtf8(v);
        Check(sqlite3_bind_text(st_, i, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Query& Blob(int i, const void* data, size_t size) {
        // A zero-length BLOB, never NULL, so that the type of an empty value stays visible.
        if (size == 0) {
            Check(sqlite3_bind_zeroblob(st_, i, 0));
        } else {
            Check(sqlite3_bind_blob64(st_, i, data, size, SQLITE_TRANSIENT));
        }
        return *this;
    }
    // Any result other than a row or done throws, so busy and constraint errors reach Run instead
    // of reading as an empty result.
    bool Step() {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError{rc};
    }
    int64_t ColInt(int i) { return sqlite3_column_int64(st_, i); }
    // A NULL column reads as an empty string.
    std::u16string ColText(int i) {
        const unsigned char* t = sqlite3_column_text(st_, i);
        int n = sqlite3_column_bytes(st_, i);
        return t ? Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(t), n)) : std::u16string();
    }
    // SQLite returns a null pointer for a zero-length blob, so an empty value comes back as an
    // empty string.
    std::string ColBlob(int i) {
        const void* b = sqlite3_column_blob(st_, i);
        int n = sqlite3_column_bytes(st_, i);
        return b ? std::string(static_cast<const char*>(b), n) : std::string();
    }

private:
    sqlite3_stmt* st_;
};

// The column indexes follow the order of KEY_COLUMNS; the two must change together.
KeyRow ReadKey(Query& q) {
    KeyRow k;
    k.id = q.ColInt(0);
    k.parent = q.ColInt(1);
    k.name = q.ColText(2);
    k.cls = q.ColText(3);
    k.isVolatile = q.ColInt(4) != 0;
    k.lastWrite = q.ColInt(5);
    return k;
}

ValueRow ReadValue(Query& q) {
    ValueRow v;
    v.name = q.ColText(0);
    v.type = static_cast<DWORD>(q.ColInt(1));
    v.data = q.ColBlob(2);
    return v;
}

// coalesce turns a root's NULL parent into 0, so a parent of 0 means the key is a root;
// DeleteKeyRow relies on that.
#define KEY_COLUMNS "id, coalesce(parent, 0), name, class, volatile, last_write"

// Names are stored twice; the unique indexes on the folded copy make lookups case-insensitive and
// reject a second name differing only in case. AUTOINCREMENT keeps value ids rising, which gives
// ValueAt its insertion order. The three roots get fixed ids 1 to 3, and INSERT OR IGNORE makes
// running this again harmless. The two views build backslash paths and hex data for inspection;
// nothing in this file reads them.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER REFERENCES keys(id),
    name TEXT NOT NULL,
    name_folded TEXT NOT NULL,
    class TEXT NOT NULL DEFAULT '',
    volatile INTEGER NOT NULL DEFAULT 0,
    last_write INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, name_folded);
CREATE TABLE IF NOT EXISTS key_values (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    key INTEGER NOT NULL REFERENCES keys(id),
    name TEXT NOT NULL,
    name_folded TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS key_values_by_name ON key_values(key, name_folded);
CREATE VIEW IF NOT EXISTS key_paths AS
    WITH RECURSIVE p(id, path) AS (
        SELECT id, name FROM keys WHERE parent IS NULL
        UNION ALL
        SELECT keys.id, p.path || '\' || keys.name FROM keys JOIN p ON keys.parent = p.id)
    SELECT id, path FROM p;
CREATE VIEW IF NOT EXISTS value_list AS
    SELECT key_paths.path AS key_path, v.name AS name, v.type AS type, length(v.data) AS size, hex(v.data) AS data
    FROM key_values v JOIN key_paths ON v.key = key_paths.id ORDER BY key_paths.path, v.id;
INSERT OR IGNORE INTO keys(id, parent, name, name_folded) VALUES
    (1, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
    (2, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),
    (3, NULL, 'HKEY_USERS', 'HKEY_USERS');
)sql";

}  // namespace

// Each UTF-16 unit is folded on its own; stored rows and searches both go through this, so a
// change here would stop existing rows from matching.
std::u16string FoldName(std::u16string_view name) {
    std::u16string folded(name);
    for (auto& c : folded) c = FoldCase(c);
    return folded;
}

// FILETIME counts 100-nanosecond ticks since 1601: the Unix epoch itself gives the constant
// 116444736000000000, and one second later adds 10,000,000.
int64_t FileTimeNow() {
    using namespace std::chrono;
    constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100 + kUnixEpochAsFileTime;
}

// ---- connection and transactions ----

DWORD Store::Read(const std::function<DWORD(Store&)>& body) { return Run(false, body); }
// Write begins with BEGIN IMMEDIATE, taking the write lock at the start, so a busy store fails
// before the body has done any work; Read uses a deferred BEGIN.
DWORD Store::Write(const std::function<DWORD(Store&)>& body) { return Run(true, body); }

// A body result other than ERROR_SUCCESS rolls back everything it wrote, and a busy store runs the
// body again, so a body must be safe to repeat. The retry pauses grow 10, 20, 30 ms and stay at
// 100 ms from the tenth attempt on, all bounded by the one deadline.
DWORD Store::Run(bool write, const std::function<DWORD(Store&)>& body) {
    std::lock_guard<std::mutex> lock(storeMutex);
    if (!theStore) theStore = new Store();
    Store& store = *theStore;
    // One deadline for the whole call: SQLite's own waits and our retries both stop at it.
    store.deadline_ = std::chrono::steady_clock::now() + kLockWait;
    for (int attempt = 1;; ++attempt) {
        int failure = SQLITE_OK;
        bool opening = true;
        try {
            store.EnsureOpen();
            opening = false;
            store.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
            DWORD result = body(store);
            store.Exec(result == ERROR_SUCCESS ? "COMMIT" : "ROLLBACK");
            return result;
        } catch (const StoreError& e) {
            failure = e.code;
        } catch (const OpenError& e) {
            failure = e.code;
        } catch (const std::bad_alloc&) {
            failure = SQLITE_NOMEM;
        }
        // The raw sqlite3_exec cannot throw, so a failing ROLLBACK cannot escape from inside this
        // handler.
        if (store.db_ && !sqlite3_get_autocommit(store.db_)) sqlite3_exec(store.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (IsBusy(failure)) {
            if (std::chrono::steady_clock::now() < store.deadline_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10 * attempt, 100)));
                continue;
            }
            return ERROR_LOCK_VIOLATION;
        }
        // Anything but a busy store may mean the file changed under us: start afresh next time.
        store.Close();
        // A failure during opening is reported as ERROR_CANTOPEN whatever its code; later failures
        // are mapped by Win32FromSqlite.
        return opening ? ERROR_CANTOPEN : Win32FromSqlite(failure);
    }
}

// Open registers this with the Store as `self`; it reads the deadline_ that Run set for the
// current call.
int Store::BusyHandler(void* self, int) {
    // Waits in short steps while the call's deadline has not passed; 0 tells SQLite to give up.
    auto& store = *static_cast<Store*>(self);
    if (std::chrono::steady_clock::now() >= store.deadline_) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 1;
}

// The path is rebuilt on every call, so a changed MachineRoot closes the old connection and opens
// the new file.
void Store::EnsureOpen() {
    std::string want = MachineRoot() + "/registry.db";
    if (db_ && pid_ != getpid()) {
        // A connection inherited through fork belongs to the parent: leave it alone, open our own.
        db_ = nullptr;
        // The inherited handle and statements are dropped without being finalized or closed, so
        // the parent's connection is not touched.
        statements_.clear();
    }
    if (db_ && path_ != want) Close();
    if (db_) {
        // Writing on through a connection to a file that is gone would lose everything silently.
        struct stat st;
        // The device and inode were recorded by Open; a file that was deleted or replaced since
        // then fails this test and is reopened.
        if (stat(want.c_str(), &st) != 0 || st.st_dev != device_ || st.st_ino != inode_) Close();
    }
    if (!db_) Open(want);
}

void Store::Open(const std::string& path) {
    sqlite3* db = nullptr;
    // On failure sqlite3_open_v2 can still hand back a handle, which is why it is closed before
    // throwing.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw OpenError{rc};
    }
    db_ = db;
    pid_ = getpid();
    path_ = path;
    try {
        sqlite3_busy_handler(db_, &Store::BusyHandler, this);
        // WAL lets readers go on while another connection writes; foreign_keys enforces the
        // REFERENCES clauses, which is why DeleteKeyRow removes values before their key.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec("PRAGMA foreign_keys=ON");
        // A store that is already set up needs no write lock to open: readers go on while
        // another process holds it.
        if (SchemaVersion() != kSchemaVersion) {
            // CreateSchema checks the version again under the write lock, because another process
            // may have set the store up in the meantime.
            Exec("BEGIN IMMEDIATE");
            CreateSchema();
            Exec("COMMIT");
        }
        struct stat st;
        // The identity is taken only after the schema work, since the file may only now exist on
        // disk.
        if (stat(path.c_str(), &st) != 0) throw StoreError{SQLITE_CANTOPEN};
        device_ = st.st_dev;
        inode_ = st.st_ino;
    } catch (const StoreError& e) {
        Close();
        // Wrapping the code as OpenError makes Run report ERROR_CANTOPEN unless the store was only
        // busy.
        throw OpenError{e.code};
    }
}

void Store::Close() {
    // Cached statements have to be finalized before the connection can close.
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    path_.clear();
}

void Store::Exec(const char* sql) { Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

sqlite3_stmt* Store::Prepare(const char* sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    // The statement stays in the cache until Close; a statement that fails to prepare is never
    // cached.
    Check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr));
    statements_.emplace(sql, st);
    return st;
}

int64_t Store::SchemaVersion() {
    Query q(*this, "PRAGMA user_version");
    // A new, empty database reads user_version 0.
    return q.Step() ? q.ColInt(0) : 0;
}

void Store::CreateSchema() {
    int64_t version = SchemaVersion();
    if (version == kSchemaVersion) return;
    // A store written by a newer layer is not guessed at.
    if (version != 0) throw StoreError{SQLITE_CANTOPEN};
    Exec(kSchema);
    // The keys every Windows machine has; new direct children of HKLM and HKU cannot be created.
    const std::vector<std::pair<int64_t, std::vector<std::u16string>>> seeds = {
        {kMachineRootId, {u"SOFTWARE", u"Classes"}},
        {kMachineRootId, {u"SOFTWARE", u"Microsoft", u"Windows", u"CurrentVersion"}},
        {kMachineRootId, {u"SYSTEM", u"CurrentControlSet", u"Hardware Profiles", u"Current"}},
        {kMachineRootId, {u"HARDWARE"}},
        {kUserRootId, {u"Software", u"Classes"}},
        {kUsersRootId, {u".DEFAULT"}},
    };
    // Each name is looked up before it is created, so shared prefixes are reused: SOFTWARE made by
    // the first seed is found again by the second one.
    auto seed = [&](int64_t root, const std::vector<std::u16string>& path) {
        int64_t id = root;
        for (auto& name : path) {
            auto child = FindChild(id, name);
            id = child ? child->id : CreateChild(id, name, u"", false);
        }
    };
    for (auto& [root, path] : seeds) seed(root, path);
    if (IsX64Machine()) seed(kMachineRootId, {u"SOFTWARE", u"WOW6432Node"});
    // The version is written last, inside the caller's transaction, so a failure while seeding
    // leaves it at 0 and the next open starts over.
    Exec("PRAGMA user_version = 1");
    static_assert(kSchemaVersion == 1);
}

// ---- keys ----

std::optional<KeyRow> Store::GetKey(int64_t id) {
    Query q(*this, "SELECT " KEY_COLUMNS " FROM keys WHERE id = ?1");
    q.Int(1, id);
    if (!q.Step()) return std::nullopt;
    return ReadKey(q);
}

bool Store::KeyExists(int64_t id) {
    Query q(*this, "SELECT 1 FROM keys WHERE id = ?1");
    q.Int(1, id);
    return q.Step();
}

std::optional<KeyRow> Store::FindChild(int64_t parent, std::u16string_view name) {
    // The name is folded before comparing, so a search for "software" finds "SOFTWARE".
    Query q(*this, "SELECT " KEY_COLUMNS " FROM keys WHERE parent = ?1 AND name_folded = ?2");
    q.Int(1, parent).Text(2, FoldName(name));
    if (!q.Step()) return std::nullopt;
    return ReadKey(q);
}

// A name whose folded form already exists under the parent breaks the unique index; Step throws
// and Run reports it through the default mapping, ERROR_REGISTRY_IO_FAILED.
int64_t Store::CreateChild(int64_t parent, std::u16string_view name, std::u16string_view cls, bool isVolatile) {
    int64_t now = FileTimeNow();
    {
        Query q(*this,
                "INSERT INTO keys(parent, name, name_folded, class, volatile, last_write) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        q.Int(1, parent).Text(2, name).Text(3, FoldName(name)).Text(4, cls).Int(5, isVolatile ? 1 : 0).Int(6, now);
        q.Step();
    }
    // This is the rowid of the INSERT just stepped; the parent's last_write is updated after it.
    int64_t id = sqlite3_last_insert_rowid(db_);
    Touch(parent);
    return id;
}

std::vector<KeyRow> Store::Children(int64_t parent) {
    // ChildAt uses the same folded-name order, so index i returns Children()[i] while nothing
    // changes.
    Query q(*this, "SELECT " KEY_COLUMNS " FROM keys WHERE parent = ?1 ORDER BY name_folded");
    q.Int(1, parent);
    std::vector<KeyRow> rows;
    while (q.Step()) rows.push_back(ReadKey(q));
    return rows;
}

std::optional<KeyRow> Store::ChildAt(int64_t parent, int64_t index) {
    Query q(*this, "SELECT " KEY_COLUMNS " FROM keys WHERE parent = ?1 ORDER BY name_folded LIMIT 1 OFFSET ?2");
    q.Int(1, parent).Int(2, index);
    if (!q.Step()) return std::nullopt;
    return ReadKey(q);
}

int64_t Store::ChildCount(int64_t parent) {
    Query q(*this, "SELECT count(*) FROM keys WHERE parent = ?1");
    q.Int(1, parent);
    q.Step();
    return q.ColInt(0);
}

// Values go first because of the foreign key; child keys are not removed here, and deleting a key
// that still has children fails the foreign-key check.
void Store::DeleteKeyRow(int64_t id) {
    auto key = GetKey(id);
    {
        Query q(*this, "DELETE FROM key_values WHERE key = ?1");
        q.Int(1, id);
        q.Step();
    }
    {
        Query q(*this, "DELETE FROM keys WHERE id = ?1");
        q.Int(1, id);
        q.Step();
    }
    // A root reads its parent as 0, so deleting one touches no other key.
    if (key && key->parent) Touch(key->parent);
}

void Store::Touch(int64_t id) {
    Query q(*this, "UPDATE keys SET last_write = ?2 WHERE id = ?1");
    q.Int(1, id).Int(2, FileTimeNow());
    q.Step();
}

// ---- values ----

std::optional<ValueRow> Store::GetValue(int64_t key, std::u16string_view name) {
    // The returned name keeps the case it was first stored with, whatever case the search used.
    Query q(*this, "SELECT name, type, data FROM key_values WHERE key = ?1 AND name_folded = ?2");
    q.Int(1, key).Text(2, FoldName(name));
    if (!q.Step()) return std::nullopt;
    return ReadValue(q);
}

std::optional<ValueRow> Store::ValueAt(int64_t key, int64_t index) {
    // The order is by id, so an updated value keeps its index while a deleted one moves every
    // later index down by one.
    Query q(*this, "SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    q.Int(1, key).Int(2, index);
    if (!q.Step()) return std::nullopt;
    return ReadValue(q);
}

std::vector<ValueRow> Store::Values(int64_t key) {
    Query q(*this, "SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY id");
    q.Int(1, key);
    std::vector<ValueRow> rows;
    while (q.Step()) rows.push_back(ReadValue(q));
    return rows;
}

// The upsert changes only type and data, so the stored name's case and the id behind the
// enumeration order stay as they were.
void Store::SetValue(int64_t key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size) {
    // An existing value keeps its place in the enumeration order and the case of its name.
    {
        Query q(*this,
                "INSERT INTO key_values(key, name, name_folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
                "ON CONFLICT(key, name_folded) DO UPDATE SET type = excluded.type, data = excluded.data");
        q.Int(1, key).Text(2, name).Text(3, FoldName(name)).Int(4, type).Blob(5, data, size);
        q.Step();
    }
    Touch(key);
}

bool Store::DeleteValue(int64_t key, std::u16string_view name) {
    {
        Query q(*this, "DELETE FROM key_values WHERE key = ?1 AND name_folded = ?2");
        q.Int(1, key).Text(2, FoldName(name));
        q.Step();
    }
    // sqlite3_changes counts the rows of the DELETE just stepped; it must be read before Touch
    // runs its own UPDATE.
    if (sqlite3_changes(db_) == 0) return false;
    Touch(key);
    return true;
}

}  // namespace winhost::reg
