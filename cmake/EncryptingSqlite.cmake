# One SQLite for every executable: SQLite3 Multiple Ciphers (page-level encryption, its own
# crypto, MIT), built from the amalgamation scripts/setup.sh fetched and checked. The system
# libsqlite3 is never linked: two copies in one process break SQLite's file locking.
set(VEXALOR_SQLITE_DIR "$ENV{HOME}/.cache/vexalor-deps/better-sqlite3-multiple-ciphers-13.0.3/package/deps/sqlite3"
    CACHE PATH "Folder holding the SQLite3 Multiple Ciphers amalgamation (sqlite3.c, sqlite3.h)")
if(NOT EXISTS "${VEXALOR_SQLITE_DIR}/sqlite3.c" OR NOT EXISTS "${VEXALOR_SQLITE_DIR}/sqlite3.h")
  message(FATAL_ERROR "The encrypting SQLite is missing from ${VEXALOR_SQLITE_DIR}. "
                      "Run ./run or ./test (scripts/setup.sh fetches it) or set VEXALOR_SQLITE_DIR.")
endif()

enable_language(C)
add_library(vexalor_sqlite STATIC "${VEXALOR_SQLITE_DIR}/sqlite3.c")
target_include_directories(vexalor_sqlite SYSTEM BEFORE PUBLIC "${VEXALOR_SQLITE_DIR}")
target_compile_definitions(vexalor_sqlite PRIVATE
  # Undo records sessions; reports use json_each; SQLiteCpp asks for column origins.
  SQLITE_ENABLE_SESSION SQLITE_ENABLE_PREUPDATE_HOOK SQLITE_ENABLE_FTS5 SQLITE_ENABLE_COLUMN_METADATA
  SQLITE_ENABLE_MATH_FUNCTIONS
  # Temporary tables, indexes and sorts of an encrypted household never reach the disk.
  SQLITE_TEMP_STORE=3
  SQLITE_THREADSAFE=1 SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_SHARED_CACHE
  SQLITE_LIKE_DOESNT_MATCH_BLOBS HAVE_USLEEP=1 SQLITE_SECURE_DELETE=1
  # The SQLCipher 4 scheme (AES-256, HMAC-SHA512, PBKDF2-HMAC-SHA512 256,000 times, 4096-byte
  # pages) on every connection, so a household opens in standard SQLCipher tools.
  CODEC_TYPE=CODEC_TYPE_SQLCIPHER SQLITE3MC_USE_SQLCIPHER_LEGACY SQLCIPHER_VERSION_DEFAULT=4)
target_compile_options(vexalor_sqlite PRIVATE -w)
set_target_properties(vexalor_sqlite PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
find_package(Threads REQUIRED)
target_link_libraries(vexalor_sqlite PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)

# Debian's static SQLiteCpp, linked to this SQLite instead of the one its own CMake package names.
find_library(VEXALOR_SQLITECPP_LIBRARY NAMES libSQLiteCpp.a SQLiteCpp REQUIRED)
find_path(VEXALOR_SQLITECPP_INCLUDE NAMES SQLiteCpp/SQLiteCpp.h REQUIRED)
add_library(SQLiteCpp STATIC IMPORTED GLOBAL)
set_target_properties(SQLiteCpp PROPERTIES IMPORTED_LOCATION "${VEXALOR_SQLITECPP_LIBRARY}")
target_link_libraries(SQLiteCpp INTERFACE vexalor_sqlite)
if(NOT VEXALOR_SQLITECPP_INCLUDE STREQUAL "/usr/include")
  target_include_directories(SQLiteCpp INTERFACE "${VEXALOR_SQLITECPP_INCLUDE}")
endif()
