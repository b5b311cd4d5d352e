// The program the service benchmark's notifications start: it does nothing, so what is measured is
// the service's own delay.
int main() {
    return 0;
}
