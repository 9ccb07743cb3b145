/*
 * Runs a program with posix_spawnp, giving it three pipes as its stdin, stdout and stderr. Input
 * is fed and both outputs are collected in one poll loop, so a child that fills one pipe while
 * this side writes another cannot stall them both. The function then waits for the child and
 * reports its exit code.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform {
namespace {

struct Pipe {
  int fd[2] = {-1, -1};
  // The ends are close-on-exec, so the child gets only the copies that dup2 places on 0, 1 and 2.
  bool Open() { return pipe2(fd, O_CLOEXEC) == 0; }
  void CloseEnd(int i) {
    if (fd[i] >= 0) close(fd[i]);
    fd[i] = -1;
  }
  ~Pipe() {
    CloseEnd(0);
    CloseEnd(1);
  }
};

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input) {
  ProcessResult result;
  if (argv.empty()) return result;
  Pipe in, out, err;
  if (!in.Open() || !out.Open() || !err.Open()) return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  // rc is an error number, not errno. On failure the message goes into err and exitCode stays -1.
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    result.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
    return result;
  }
  // Closing the child's ends here lets reads see EOF once the child exits, and lets the child see
  // EOF when stdin's write end is closed.
  in.CloseEnd(0);
  out.CloseEnd(1);
  err.CloseEnd(1);

  // Feed stdin and drain both outputs without blocking on any of them.
  std::size_t written = 0;
  // With no input, the child reads EOF at once.
  if (input.empty()) in.CloseEnd(1);
  // A write to a child that has closed its stdin then fails with EPIPE instead of ending this
  // process.
  signal(SIGPIPE, SIG_IGN);
  char buf[4096];
  // The loop ends when both outputs reach EOF; a stdin end still open then is closed right after
  // the loop.
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    pollfd fds[3];
    int n = 0;
    int idxOut = -1, idxErr = -1, idxIn = -1;
    if (out.fd[0] >= 0) { fds[n] = {out.fd[0], POLLIN, 0}; idxOut = n++; }
    if (err.fd[0] >= 0) { fds[n] = {err.fd[0], POLLIN, 0}; idxErr = n++; }
    if (in.fd[1] >= 0) { fds[n] = {in.fd[1], POLLOUT, 0}; idxIn = n++; }
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto drain = [&](int idx, Pipe& p, std::string& into) {
      // POLLHUP and POLLERR are included so that a closed pipe is read, returns 0 and gets its end
      // closed.
      if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
      const ssize_t got = read(p.fd[0], buf, sizeof buf);
      if (got > 0) into.append(buf, static_cast<std::size_t>(got));
      else if (got == 0 || errno != EINTR) p.CloseEnd(0);
    };
    drain(idxOut, out, result.out);
    drain(idxErr, err, result.err);
    if (idxIn >= 0 && (fds[idxIn].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = write(in.fd[1], input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      // A write error other than EINTR gives up on the rest of the input.
      if (put < 0 && errno != EINTR) written = input.size();
      if (written >= input.size()) in.CloseEnd(1);
    }
  }
  in.CloseEnd(1);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal gives -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace platform
