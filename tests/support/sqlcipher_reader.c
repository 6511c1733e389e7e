/* sqlcipher_reader FILE PASSWORD QUERY: prints the query's rows, columns joined by "|".
   Sets the SQLCipher 4 scheme on its connection itself, as a tool opening a stranger's
   encrypted file would, and passes the password through the key pragma's derivation. */
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc != 4) {
        fputs("usage: sqlcipher_reader FILE PASSWORD QUERY\n", stderr);
        return 2;
    }
    sqlite3* db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    char* pragma = sqlite3_mprintf("PRAGMA cipher = 'sqlcipher'; PRAGMA legacy = 4; PRAGMA key = %Q;", argv[2]);
    char* error = NULL;
    if (sqlite3_exec(db, pragma, NULL, NULL, &error) != SQLITE_OK) {
        fprintf(stderr, "%s\n", error);
        return 1;
    }
    sqlite3_free(pragma);
    sqlite3_stmt* q = NULL;
    if (sqlite3_prepare_v2(db, argv[3], -1, &q, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(q); ++i) {
            const char* text = (const char*)sqlite3_column_text(q, i);
            printf(i ? "|%s" : "%s", text ? text : "");
        }
        putchar('\n');
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return rc == SQLITE_DONE ? 0 : 1;
}
