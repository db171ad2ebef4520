/* quillfen_reaper COMMAND [ARG]...
 * Runs COMMAND as a child and adopts everything it starts: a compositor's
 * XWayland outlives it and would be left a zombie, or running, once the
 * compositor is gone. On SIGTERM or SIGINT the child is sent SIGTERM; when it
 * has ended, every process left below the reaper (its adopted orphans) is
 * sent SIGTERM, then SIGKILL two seconds later, and all are reaped. Exits with
 * the child's status. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t stopRequested = 0;

static void RequestStop(int signal) {
  (void)signal;
  stopRequested = 1;
}

/* Sends `signal` to every process whose parent is this one; returns how many. */
static int SignalChildren(int signal) {
  DIR* proc = opendir("/proc");
  if (proc == NULL) return 0;
  const pid_t self = getpid();
  int count = 0;
  struct dirent* entry;
  while ((entry = readdir(proc)) != NULL) {
    const pid_t pid = (pid_t)atoi(entry->d_name);
    if (pid <= 0) continue;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* stat = fopen(path, "r");
    if (stat == NULL) continue;
    char line[512];
    const size_t got = fread(line, 1, sizeof line - 1, stat);
    fclose(stat);
    line[got] = '\0';
    /* pid (comm) state ppid ...: comm may hold spaces and parentheses. */
    const char* close = strrchr(line, ')');
    char state = 0;
    int ppid = 0;
    if (close == NULL || sscanf(close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (ppid != self || state == 'Z') continue;
    kill(pid, signal);
    ++count;
  }
  closedir(proc);
  return count;
}

static long NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: quillfen_reaper COMMAND [ARG]...\n");
    return 64;
  }
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) perror("quillfen_reaper: PR_SET_CHILD_SUBREAPER");
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, NULL);
  sigaction(SIGINT, &action, NULL);

  const pid_t child = fork();
  if (child < 0) return 71;
  if (child == 0) {
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    execvp(argv[1], argv + 1);
    fprintf(stderr, "quillfen_reaper: cannot run %s: %s\n", argv[1], strerror(errno));
    _exit(127);
  }

  int status = 0;
  int childStatus = -1;
  int signalled = 0;
  while (childStatus < 0) {
    if (stopRequested && !signalled) {
      kill(child, SIGTERM);
      signalled = 1;
    }
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended == child) childStatus = status;
    if (ended < 0 && errno == ECHILD) break;
  }
  /* The orphans: ask them to end, then insist. */
  SignalChildren(SIGTERM);
  const long deadline = NowMs() + 2000;
  for (;;) {
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
    if (SignalChildren(0) == 0) break;
    if (NowMs() > deadline) {
      SignalChildren(SIGKILL);
      while (waitpid(-1, &status, 0) > 0) {
      }
      break;
    }
    usleep(20000);
  }
  if (childStatus < 0) return 0;
  if (WIFEXITED(childStatus)) return WEXITSTATUS(childStatus);
  return 128 + WTERMSIG(childStatus);
}
