#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

// An X server of the test's own (Xvfb, 320x240), for what must not reach the windows of tests
// running beside it. `arguments` go on its command line after the usual ones.
class PrivateXServer {
 public:
  explicit PrivateXServer(const std::vector<std::string>& arguments = {});
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // Empty when the server could not start.
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace test_support
