// The end of an HTTP answer (see http_answer_end.h).
#include "net/http_answer_end.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// An answer header longer than this is not judged: the client ends such a request itself.
constexpr size_t HEADER_MAX = 65536;
constexpr long long CHUNK_MAX = 1LL << 40;

// The value of the header field `name` (its letter case ignored), without surrounding blanks; false
// when the header has no such field.
bool field(const std::string& header, const char* name, std::string& value) {
  size_t nameLength = strlen(name);
  size_t line = header.find("\r\n");
  while (line != std::string::npos && line + 2 < header.size()) {
    size_t start = line + 2;
    size_t end = header.find("\r\n", start);
    if (end == std::string::npos) end = header.size();
    if (end - start > nameLength && header[start + nameLength] == ':' &&
        strncasecmp(header.c_str() + start, name, nameLength) == 0) {
      size_t from = start + nameLength + 1, to = end;
      while (from < to && isblank(static_cast<unsigned char>(header[from]))) from++;
      while (to > from && isblank(static_cast<unsigned char>(header[to - 1]))) to--;
      value = header.substr(from, to - from);
      return true;
    }
    line = end;
  }
  return false;
}

// The status code of the status line, or 0.
int status(const std::string& header) {
  size_t space = header.find(' ');
  return space == std::string::npos ? 0 : atoi(header.c_str() + space + 1);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

void HttpAnswerEnd::feed(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (!headerDone_) {
      header(bytes[i]);
    } else if (chunked_) {
      chunk(bytes[i]);
    } else if (lengthKnown_) {
      size_t take = static_cast<size_t>(std::min<long long>(remaining_, static_cast<long long>(count - i)));
      remaining_ -= static_cast<long long>(take);
      return;
    } else {
      return;
    }
  }
}

void HttpAnswerEnd::header(char c) {
  if (header_.size() >= HEADER_MAX) return;
  header_ += c;
  if (header_.size() >= 4 && header_.compare(header_.size() - 4, 4, "\r\n\r\n") == 0) readHeader();
}

void HttpAnswerEnd::readHeader() {
  headerDone_ = true;
  int code = status(header_);
  // These answers never carry a body, whatever their header says.
  if (bodiless_ || (code >= 100 && code < 200) || code == 204 || code == 304) return;
  std::string value;
  if (field(header_, "Transfer-Encoding", value) && strcasecmp(value.c_str(), "chunked") == 0) {
    chunked_ = true;
    return;
  }
  if (field(header_, "Content-Length", value) && !value.empty()) {
    char* end = nullptr;
    long long length = strtoll(value.c_str(), &end, 10);
    if (*end == 0 && length >= 0) {
      lengthKnown_ = true;
      remaining_ = length;
    }
  }
}

void HttpAnswerEnd::chunk(char c) {
  switch (state_) {
    case Chunk::Size: {
      int digit = hexDigit(c);
      if (digit >= 0 && chunkLeft_ < CHUNK_MAX) {
        chunkLeft_ = chunkLeft_ * 16 + digit;
        sizeSeen_ = true;
      } else if (c == '\r') {
        state_ = Chunk::SizeEnd;
      } else if (c == ';' || isblank(static_cast<unsigned char>(c))) {
        state_ = Chunk::Extension;
      }
      return;
    }
    case Chunk::Extension:
      if (c == '\r') state_ = Chunk::SizeEnd;
      return;
    case Chunk::SizeEnd:
      if (c != '\n') return;
      if (!sizeSeen_) {
        state_ = Chunk::Size;
      } else if (chunkLeft_ == 0) {
        state_ = Chunk::Trailer;
        lineLength_ = 0;
      } else {
        state_ = Chunk::Data;
      }
      return;
    case Chunk::Data:
      if (--chunkLeft_ == 0) state_ = Chunk::DataEnd;
      return;
    case Chunk::DataEnd:
      if (c == '\n') {
        state_ = Chunk::Size;
        sizeSeen_ = false;
      }
      return;
    case Chunk::Trailer:
      // Trailer lines up to an empty one.
      if (c == '\n') {
        if (lineLength_ == 0) state_ = Chunk::Done;
        lineLength_ = 0;
      } else if (c != '\r') {
        lineLength_++;
      }
      return;
    case Chunk::Done:
      return;
  }
}

bool HttpAnswerEnd::whole() const {
  if (!headerDone_) return true;
  if (chunked_) return state_ == Chunk::Done;
  return !lengthKnown_ || remaining_ == 0;
}
