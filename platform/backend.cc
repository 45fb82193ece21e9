#include "platform/backend.h"

namespace platform {
namespace {

Backend* installed = nullptr;

}  // namespace

Backend& CurrentBackend() { return installed != nullptr ? *installed : *HostBackend(); }

void InstallBackend(Backend* backend) { installed = backend; }

}  // namespace platform
