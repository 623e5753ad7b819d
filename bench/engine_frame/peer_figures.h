// What a benchmark reads of its plain peer run as a child: the numbers the peer prints.
#pragma once

#include <cstdio>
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
