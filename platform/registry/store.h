// The registry store: keys and values in registry.db (SQLite) of the machine folder.
//
// Schema (PRAGMA user_version = 1):
//   keys(id, parent, name, name_folded, class, volatile, last_write)
//     One row per key; the store roots HKEY_LOCAL_MACHINE (id 1), HKEY_CURRENT_USER (2) and
//     HKEY_USERS (3) have no parent. name keeps the case the key was created with; name_folded is
//     the name case-folded as Windows compares names, and (parent, name_folded) is unique.
//     last_write is a FILETIME (100 ns units since 1601).
//   key_values(id, key, name, name_folded, type, data)
//     data is the value's exact bytes as a BLOB (never NULL; zero bytes is an empty BLOB). Values
//     enumerate in the order they were first created (id).
//   value_list: a view for people using the sqlite3 command (full key path, name, type, hex data).
//
// Ids are AUTOINCREMENT so a deleted key's id is never reused: a handle holding it then reliably
// reports ERROR_KEY_DELETED.
//
// Locking: one connection per process (reopened after fork, when the machine folder changes or
// when registry.db is replaced or removed under it),
// used under a process-wide mutex so a transaction never interleaves with another thread's. WAL
// journal with synchronous=FULL: a committed change survives a crash of the process or the host,
// readers never block the writer. Writes take the write lock at BEGIN IMMEDIATE; a call that meets
// a store locked by another process waits and retries for at most a few seconds in all, then fails
// with ERROR_LOCK_VIOLATION having changed nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>
#include "win32.h"

struct sqlite3;
struct sqlite3_stmt;

namespace winhost::reg {

constexpr int64_t kMachineRootId = 1;
constexpr int64_t kUserRootId = 2;
constexpr int64_t kUsersRootId = 3;
constexpr int64_t kSchemaVersion = 1;

// A failed SQLite call inside a transaction; the transaction turns it into a Win32 code.
struct StoreError {
    int code;  // SQLite result code
};

struct KeyRow {
    int64_t id = 0;
    int64_t parent = 0;  // 0 for a store root
    std::u16string name;
    std::u16string cls;
    bool isVolatile = false;
    int64_t lastWrite = 0;
};

struct ValueRow {
    std::u16string name;
    DWORD type = REG_NONE;
    std::string data;
};

std::u16string FoldName(std::u16string_view name);
int64_t FileTimeNow();

class Store {
public:
    // Runs `body` in one transaction of the process's connection (opened on first use). The
    // transaction commits when `body` returns ERROR_SUCCESS and rolls back otherwise. Store
    // failures come back as ERROR_CANTOPEN (store cannot be opened), ERROR_CANTWRITE,
    // ERROR_REGISTRY_CORRUPT or ERROR_REGISTRY_IO_FAILED. `body` may run more than once (after a
    // busy store), so it must only fill its results, never act outside the store.
    static DWORD Read(const std::function<DWORD(Store&)>& body);
    static DWORD Write(const std::function<DWORD(Store&)>& body);

    // Host path of the store that the current connection has open (handles remember it).
    const std::string& Path() const { return path_; }

    // ---- keys ----
    std::optional<KeyRow> GetKey(int64_t id);
    bool KeyExists(int64_t id);
    std::optional<KeyRow> FindChild(int64_t parent, std::u16string_view name);
    int64_t CreateChild(int64_t parent, std::u16string_view name, std::u16string_view cls, bool isVolatile);
    // Subkeys in the order they are enumerated: by case-folded name.
    std::vector<KeyRow> Children(int64_t parent);
    std::optional<KeyRow> ChildAt(int64_t parent, int64_t index);
    int64_t ChildCount(int64_t parent);
    // Removes the key's values and the key; the caller has checked it has no subkeys.
    void DeleteKeyRow(int64_t id);
    void Touch(int64_t id);

    // ---- values ----
    std::optional<ValueRow> GetValue(int64_t key, std::u16string_view name);
    std::optional<ValueRow> ValueAt(int64_t key, int64_t index);
    std::vector<ValueRow> Values(int64_t key);
    void SetValue(int64_t key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size);
    bool DeleteValue(int64_t key, std::u16string_view name);

    // Prepared statement for `sql` (a string literal: the cache is keyed by its address).
    sqlite3_stmt* Prepare(const char* sql);

private:
    static DWORD Run(bool write, const std::function<DWORD(Store&)>& body);
    void EnsureOpen();
    void Open(const std::string& path);
    void Close();
    void Exec(const char* sql);
    void CreateSchema();
    int64_t SchemaVersion();
    static int BusyHandler(void* self, int count);

    sqlite3* db_ = nullptr;
    pid_t pid_ = 0;
    std::string path_;
    dev_t device_ = 0;  // the file the connection has open, to notice it being replaced
    ino_t inode_ = 0;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
    std::chrono::steady_clock::time_point deadline_;  // when the present call stops waiting for a lock
};

}  // namespace winhost::reg
