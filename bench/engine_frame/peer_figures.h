// What a benchmark reads of its plain peer run as a child: the numbers the peer prints, once per
// run (peerFigures, peerMedian) or per request to a peer kept alive between rounds (PeerChild, with
// the turns of alternateRounds on the benchmark's side and serveRequests on the peer's).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The first `count` numbers the command prints; empty when it could not start, printed fewer or
// ended in failure.
inline std::vector<double> peerFigures(const std::string& command, size_t count) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {};
  std::vector<double> figures(count);
  bool read = true;
  for (double& figure : figures) read = read && fscanf(p, "%lf", &figure) == 1;
  const bool ended = pclose(p) == 0;
  return read && ended ? figures : std::vector<double>();
}

// The one median such a peer prints; negative when it failed.
inline double peerMedian(const std::string& command) {
  const std::vector<double> figures = peerFigures(command, 1);
  return figures.empty() ? -1 : figures[0];
}

// A peer that stays up between rounds, so that its side of each round is timed in the same warm
// process as the benchmark's: each request is a line on its standard input, answered by the
// figures it prints. Closing its input asks it to end.
class PeerChild {
 public:
  explicit PeerChild(const std::string& command) {
    // A peer that died answers the next request with an error rather than ending this program.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    pid = fork();
    if (pid == 0) {
      // An ignored signal stays ignored across exec: the peer keeps the usual end on a closed pipe.
      signal(SIGPIPE, SIG_DFL);
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
      close(in[1]);
      close(out[0]);
      return;
    }
    requests = fdopen(in[1], "w");
    answers = fdopen(out[0], "r");
  }
  PeerChild(const PeerChild&) = delete;
  PeerChild& operator=(const PeerChild&) = delete;
  ~PeerChild() { finish(); }

  // The `count` numbers the peer answers to `request`; empty once it failed or ended.
  std::vector<double> ask(const std::string& request, size_t count) {
    if (!requests || !answers) return {};
    if (fprintf(requests, "%s\n", request.c_str()) < 0 || fflush(requests) != 0) return {};
    std::vector<double> figures(count);
    for (double& figure : figures) {
      if (fscanf(answers, "%lf", &figure) != 1) return {};
    }
    return figures;
  }

  // Closes the peer's input and waits for it; true when it ended well.
  bool finish() {
    if (requests) fclose(requests);
    if (answers) fclose(answers);
    requests = answers = nullptr;
    if (pid <= 0) return false;
    int status = 0;
    const bool waited = waitpid(pid, &status, 0) == pid;
    pid = -1;
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid = -1;
  FILE* requests = nullptr;
  FILE* answers = nullptr;
};

// The figures of both sides of a benchmark that takes turns with a PeerChild: for each round, each
// measure of `names` on both sides one right after the other, the side that goes first alternating
// by round, its figures added to engine[m] and plain[m]. False, with its line, at the first failed
// figure (not above 0).
inline bool alternateRounds(int rounds, const std::vector<const char*>& names, const std::function<double(int)>& engineSide,
                            const std::function<double(int)>& plainSide, std::vector<double>* engine,
                            std::vector<double>* plain) {
  for (int r = 0; r < rounds; r++) {
    for (int m = 0; m < static_cast<int>(names.size()); m++) {
      const double first = r % 2 ? plainSide(m) : engineSide(m);
      const double second = r % 2 ? engineSide(m) : plainSide(m);
      engine[m].push_back(r % 2 ? second : first);
      plain[m].push_back(r % 2 ? first : second);
      if (first <= 0 || second <= 0) {
        fprintf(stderr, "a run failed: %s in round %d (engine or plain)\n", names[m], r + 1);
        return false;
      }
    }
  }
  return true;
}

// The rounds of alternateRounds against a peer kept alive, asked for each measure by its name in
// `names` once it answered `ready`. False, with its line, when the peer did not start or a run failed.
inline bool alternateWithPeer(PeerChild& peer, const char* ready, int rounds, const std::vector<const char*>& names,
                              const std::function<double(int)>& engineSide, std::vector<double>* engine,
                              std::vector<double>* plain) {
  if (peer.ask(ready, 1).empty()) {
    fprintf(stderr, "the plain program did not start\n");
    return false;
  }
  auto plainSide = [&](int m) {
    const std::vector<double> answer = peer.ask(names[m], 1);
    return answer.empty() ? -1.0 : answer[0];
  };
  return alternateRounds(rounds, names, engineSide, plainSide, engine, plain);
}

// Ends the peer kept alive; true when the benchmark's own run and the peer both ended well.
inline bool endedWithPeer(PeerChild& peer, bool ran) {
  const bool peerEnded = peer.finish();
  if (!peerEnded) fprintf(stderr, "the plain program failed\n");
  return ran && peerEnded;
}

// The peer's side of those turns: the requests, one a line on standard input, each answered by the
// figure of its measure in `names` on a line of its own (`ready` by 1, as the peer is set up once it
// reads them), until the input ends.
inline void serveRequests(const std::vector<const char*>& names, const char* ready, const std::function<double(int)>& measure) {
  char line[64];
  while (fgets(line, sizeof line, stdin)) {
    line[strcspn(line, "\n")] = 0;
    const auto found = std::find_if(names.begin(), names.end(), [&](const char* r) { return !strcmp(r, line); });
    const double answer = found != names.end() ? measure(static_cast<int>(found - names.begin())) : -1.0;
    printf("%.3f\n", !strcmp(line, ready) ? 1.0 : answer);
    fflush(stdout);
  }
}
