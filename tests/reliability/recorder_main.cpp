// The program that run-program events start in the reliability tests. It does nothing and says
// nothing: the device log records each start with its command line, which is what the tests read.
int main() {
    return 0;
}
