// The yardstick of a process start: a C++ program that prints one line through iostream.
#include <iostream>

int main() {
    std::cout << "bare\n";
    return 0;
}
