/*
 * Keeps typed settings in one SQLite table, each row holding a key, a type tag and a value. The
 * constructor opens the file through Impl and, if it proves corrupt, renames it aside and opens a
 * new one. The getters share Impl::read(), which falls back to the caller's default; setters and
 * deletes end in Impl::run(), which throws StoreError on failure. These calls and hasKey() reuse
 * prepared statements on one connection, so each holds Impl's mutex and leaves its statement reset
 * and unbound for the next.
 */
#include "platform/storage/KeyValueStore.h"

#include "platform/os/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Errors.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <system_error>

namespace platform::storage {
namespace {

// These numbers are stored in the type column, so renumbering them would make existing stores read
// as the wrong type.
enum ValueType : int { kInt = 0, kFloat = 1, kText = 2 };

const char* typeName(int type) {
  switch (type) {
    case kInt:
      return "an integer";
    case kFloat:
      return "a float";
    case kText:
      return "a text";
    default:
      return "an unknown type";
  }
}

// Prepared statement, finalised on scope exit.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement() = default;
  // A copy would finalise the same statement twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt); }
};

bool isCorruption(int code) {
  // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xff gives 11, SQLITE_CORRUPT.
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string utcStamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  // The stamp becomes part of a file name, hence no colons or spaces.
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

}  // namespace

struct KeyValueStore::Impl {
  sqlite3* db = nullptr;
  Statement get, set, has, remove, removeAll;
  mutable std::mutex mutex;

  ~Impl() { close(); }

  // Statements go first because sqlite3_close refuses to close a connection that still has
  // unfinalised ones. Nulling the pointers makes a second close() harmless and leaves the
  // Statement destructors, which run after ~Impl(), nothing to finalise again.
  void close() {
    for (Statement* s : {&get, &set, &has, &remove, &removeAll}) {
      sqlite3_finalize(s->stmt);
      s->stmt = nullptr;
    }
    if (db) sqlite3_close(db);
    db = nullptr;
  }

  // Returns an SQLite result code; on failure `error` says what happened.
  int open(const std::filesystem::path& file, std::string& error) {
    // A failed open usually still yields a handle, which carries the error message and has to be
    // closed; the constructor calls close() for that.
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      return rc;
    }
    sqlite3_extended_result_codes(db, 1);
    // Waits up to 2000 ms for a lock held by another connection before giving up with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);
    // WAL + synchronous=FULL: each committed set is on disk before it returns, and a
    // process killed mid-write leaves the last committed state.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS settings("
        "  key TEXT PRIMARY KEY NOT NULL,"
        "  type INTEGER NOT NULL,"
        "  value NOT NULL);";
    char* message = nullptr;
    rc = sqlite3_exec(db, setup, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      error = message ? message : sqlite3_errstr(rc);
      // SQLite allocated the message, so SQLite must free it; null is accepted.
      sqlite3_free(message);
      return rc;
    }
    // A file that is no database at all already fails in the setup; this looks for damage inside
    // one that opens.
    if ((rc = check(error)) != SQLITE_OK) return rc;
    struct {
      Statement* target;
      const char* sql;
    } statements[] = {
        {&get, "SELECT type, value FROM settings WHERE key = ?1"},
        {&set,
         "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&has, "SELECT 1 FROM settings WHERE key = ?1"},
        {&remove, "DELETE FROM settings WHERE key = ?1"},
        {&removeAll, "DELETE FROM settings"},
    };
    for (auto& s : statements) {
      rc = sqlite3_prepare_v2(db, s.sql, -1, &s.target->stmt, nullptr);
      if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        // A table of another shape under our name: treat the file as not ours.
        return SQLITE_CORRUPT;
      }
    }
    return SQLITE_OK;
  }

  int check(std::string& error) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) {
      error = sqlite3_errmsg(db);
      return rc;
    }
    // A sound database answers with a single row "ok"; otherwise the rows describe problems, and
    // the first is enough for the error text.
    rc = sqlite3_step(s.stmt);
    if (rc != SQLITE_ROW) {
      error = sqlite3_errmsg(db);
      return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
    }
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
    if (!text || std::string_view(text) != "ok") {
      error = std::string("integrity check failed: ") + (text ? text : "");
      return SQLITE_CORRUPT;
    }
    return SQLITE_OK;
  }

  // Steps a statement that returns no rows and resets it.
  void run(sqlite3_stmt* stmt, std::string_view what) {
    // The result is kept and the statement reset before any throw, so a failed write does not
    // block the next use.
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE)
      throw StoreError("settings: cannot " + std::string(what) + ": " + sqlite3_errmsg(db));
  }

  static void bindKey(sqlite3_stmt* stmt, std::string_view key) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the key need not outlive this call. The
    // explicit length matters because a string_view may lack a terminating zero.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  }

  // The value under `key` when it holds type `wanted`, else `fallback` (a key of another
  // type is logged: the game always reads a key with the type it wrote).
  template <class T, class Extract>
  T read(std::string_view key, T fallback, int wanted, const char* asWhat, Extract extract) {
    std::lock_guard lock(mutex);
    sqlite3_stmt* stmt = get.stmt;
    bindKey(stmt, key);
    // The fallback stands unless a row of the wanted type replaces it, so an absent key returns it
    // without a log entry.
    T result = std::move(fallback);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      int type = sqlite3_column_int(stmt, 0);
      if (type == wanted)
        result = extract(stmt);
      else
        platform::os::log("settings: '" + std::string(key) + "' holds " + typeName(type) + ", read as " +
                          asWhat + "; using the default");
    } else if (rc != SQLITE_DONE) {
      platform::os::log("settings: cannot read '" + std::string(key) + "': " + sqlite3_errmsg(db));
    }
    // Resetting ends the read that the SELECT holds open. It also invalidates the column pointers,
    // which is why extract must return a copy of any text.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return result;
  }
};

KeyValueStore::KeyValueStore(const std::filesystem::path& file)
    : file_(file), impl_(std::make_unique<Impl>()) {
  std::string error;
  int rc = impl_->open(file_, error);
  // Only corruption leads to a fresh store. Other failures, such as a lock or missing permission,
  // skip this and throw below, leaving the file in place.
  if (rc != SQLITE_OK && isCorruption(rc)) {
    // The old file must be closed before it is renamed.
    impl_->close();
    std::filesystem::path aside = file_;
    aside += ".corrupt-" + utcStamp();
    platform::os::log("settings: " + file_.string() + " is not a readable settings store (" + error +
                      "); moved it to " + aside.string() + " and started a fresh one");
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    if (ec)
      throw StoreError("settings: cannot move the unreadable store " + file_.string() +
                       " aside: " + ec.message());
    // SQLite finds these companions by the database's name, so they move with it:
    // "settings.sqlite-wal" takes the new base name plus "-wal". Left behind, they would sit
    // beside the fresh store as if they were its own.
    for (const char* suffix : {"-wal", "-shm"}) {
      std::filesystem::path side = file_;
      side += suffix;
      std::filesystem::path sideAside = aside;
      sideAside += suffix;
      if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, sideAside, ec);
    }
    // The second attempt is the last: if it fails too, the constructor throws.
    impl_ = std::make_unique<Impl>();
    rc = impl_->open(file_, error);
  }
  if (rc != SQLITE_OK) {
    impl_->close();
    throw StoreError("settings: cannot open " + file_.string() + ": " + error);
  }
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
KeyValueStore::~KeyValueStore() = default;

std::filesystem::path KeyValueStore::fileIn(const DataFolder& folder) {
  return folder.file("settings.sqlite");
}

std::int32_t KeyValueStore::getInt(std::string_view key, std::int32_t fallback) const {
  return impl_->read(key, fallback, kInt, "an integer", [](sqlite3_stmt* stmt) {
    // Result columns count from 0, so 1 is the value, while bound parameters count from 1.
    // setInt() stored an int32, so narrowing loses nothing.
    return static_cast<std::int32_t>(sqlite3_column_int64(stmt, 1));
  });
}

float KeyValueStore::getFloat(std::string_view key, float fallback) const {
  return impl_->read(key, fallback, kFloat, "a float",
                     [](sqlite3_stmt* stmt) { return static_cast<float>(sqlite3_column_double(stmt, 1)); });
}

std::string KeyValueStore::getString(std::string_view key, std::string_view fallback) const {
  return impl_->read(key, std::string(fallback), kText, "a text", [](sqlite3_stmt* stmt) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    // The size is asked for after the text, since fetching the text may convert the value and
    // change its length.
    int size = sqlite3_column_bytes(stmt, 1);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
  });
}

// An existing key has its type replaced along with its value, so setting an integer over a text
// makes later getString() calls return their fallback.
void KeyValueStore::setInt(std::string_view key, std::int32_t value) {
  std::lock_guard lock(impl_->mutex);
  sqlite3_stmt* stmt = impl_->set.stmt;
  Impl::bindKey(stmt, key);
  sqlite3_bind_int(stmt, 2, kInt);
  sqlite3_bind_int64(stmt, 3, value);
  impl_->run(stmt, "store '" + std::string(key) + "'");
}

void KeyValueStore::setFloat(std::string_view key, float value) {
  std::lock_guard lock(impl_->mutex);
  sqlite3_stmt* stmt = impl_->set.stmt;
  Impl::bindKey(stmt, key);
  sqlite3_bind_int(stmt, 2, kFloat);
  // Each finite float fits a double exactly, so getFloat() returns the same value. SQLite binds
  // NaN as NULL, which the NOT NULL column refuses, so run() throws.
  sqlite3_bind_double(stmt, 3, static_cast<double>(value));
  impl_->run(stmt, "store '" + std::string(key) + "'");
}

void KeyValueStore::setString(std::string_view key, std::string_view value) {
  std::lock_guard lock(impl_->mutex);
  sqlite3_stmt* stmt = impl_->set.stmt;
  Impl::bindKey(stmt, key);
  sqlite3_bind_int(stmt, 2, kText);
  sqlite3_bind_text(stmt, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  impl_->run(stmt, "store '" + std::string(key) + "'");
}

// True for a key of any type, even one for which a getter would return its fallback. A failed
// lookup is logged and counts as absent.
bool KeyValueStore::hasKey(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  sqlite3_stmt* stmt = impl_->has.stmt;
  Impl::bindKey(stmt, key);
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    platform::os::log("settings: cannot test '" + std::string(key) + "': " + sqlite3_errmsg(impl_->db));
  return rc == SQLITE_ROW;
}

// Deleting an absent key is no error: the statement matches no rows and still ends in SQLITE_DONE.
void KeyValueStore::deleteKey(std::string_view key) {
  std::lock_guard lock(impl_->mutex);
  Impl::bindKey(impl_->remove.stmt, key);
  impl_->run(impl_->remove.stmt, "delete '" + std::string(key) + "'");
}

void KeyValueStore::deleteAll() {
  std::lock_guard lock(impl_->mutex);
  impl_->run(impl_->removeAll.stmt, "delete all keys");
}

}  // namespace platform::storage
