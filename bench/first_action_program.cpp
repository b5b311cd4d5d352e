// The trivial program the runner's start-up is compared with: started the same way, its only work
// is the runner's first action, starting a program through the platform.
#include "platform/files/process.h"

int main() {
    return ce::startProcess(u"\\Program Files\\Bench\\tick.exe", u"/S").has_value() ? 0 : 1;
}
