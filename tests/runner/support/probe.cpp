// A program for run-program events: the device log records its start; it does nothing itself.
int main() {
    return 0;
}
