// The least a console program can do, built by the same toolchain as
// tvx.exe: what start-up costs under wine before any work is done.
int main() { return 0; }
