/* The plain baseline of an installation: the same synced file copies and the same synced SQLite
 * transactions as the installer, made straight through SQLite and the file calls, without the
 * host. The benchmark starts and times it exactly as it times the installer.
 *
 *   plain-install DATABASE SCRIPT
 *
 * SCRIPT holds one step a line, its fields separated by tabs:
 *   copy<TAB>SOURCE<TAB>TARGET   a temporary file in the target's folder, synced, renamed into
 *                                place, the folder synced (an interrupted copy leaves no half file)
 *   tx<TAB>SQL                   one write transaction: BEGIN IMMEDIATE, the statements, COMMIT
 * The database is opened in WAL mode with synchronous FULL, as the host opens it, and closed at
 * the end, which folds the journal back into the file as the installer's end does.
 * Exit status 0 when every step succeeded, 1 when one failed, 2 for bad arguments. */
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kCopyBuffer = 1 << 16 };

static int SyncFolder(const char* path) {
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  int ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

static int CopyData(int in, int out) {
  static char buffer[kCopyBuffer];
  for (;;) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got == 0) return 1;
    if (got < 0) return 0;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer + done, (size_t)(got - done));
      if (put < 0) return 0;
      done += put;
    }
  }
}

static int CopyFile(const char* source, const char* target) {
  char folder[4096], temp[4200];
  const char* slash = strrchr(target, '/');
  size_t length = slash ? (size_t)(slash - target) : 1;
  if (length >= sizeof folder) return 0;
  memcpy(folder, slash ? target : ".", length);
  folder[length] = '\0';
  snprintf(temp, sizeof temp, "%s/.plain-copy-XXXXXX", folder);

  int in = open(source, O_RDONLY | O_CLOEXEC);
  if (in < 0) return 0;
  struct stat st;
  int out = fstat(in, &st) == 0 ? mkstemp(temp) : -1;
  int ok = out >= 0 && CopyData(in, out) && fchmod(out, st.st_mode & 0777) == 0 && fsync(out) == 0;
  if (out >= 0) close(out);
  close(in);
  if (ok) ok = rename(temp, target) == 0;
  else if (out >= 0) unlink(temp);
  return ok && SyncFolder(folder);
}

static int Transaction(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", NULL, NULL, NULL) != SQLITE_OK) return 0;
  if (sqlite3_exec(db, sql, NULL, NULL, NULL) == SQLITE_OK && sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) == SQLITE_OK)
    return 1;
  sqlite3_exec(db, "ROLLBACK", NULL, NULL, NULL);
  return 0;
}

/* Runs one line of the script; the line loses its tabs. */
static int Step(sqlite3* db, char* line) {
  char* field = strchr(line, '\t');
  if (!field) return 0;
  *field++ = '\0';
  if (strcmp(line, "tx") == 0) return Transaction(db, field);
  char* target = strchr(field, '\t');
  if (strcmp(line, "copy") != 0 || !target) return 0;
  *target++ = '\0';
  return CopyFile(field, target);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: plain-install DATABASE SCRIPT\n");
    return 2;
  }
  FILE* script = fopen(argv[2], "r");
  sqlite3* db = NULL;
  if (!script || sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK) {
    fprintf(stderr, "plain-install: cannot open %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  int ok = sqlite3_exec(db, "PRAGMA journal_mode=WAL", NULL, NULL, NULL) == SQLITE_OK &&
           sqlite3_exec(db, "PRAGMA synchronous=FULL", NULL, NULL, NULL) == SQLITE_OK;
  char* line = NULL;
  size_t capacity = 0;
  ssize_t got;
  while (ok && (got = getline(&line, &capacity, script)) > 0) {
    if (line[got - 1] == '\n') line[got - 1] = '\0';
    if (line[0] != '\0') ok = Step(db, line);
  }
  free(line);
  fclose(script);
  ok = sqlite3_close(db) == SQLITE_OK && ok;
  return ok ? 0 : 1;
}
