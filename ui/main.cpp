#include <cstdio>

int main()
{
    std::puts("Vellumark: the window is not built yet; the engine and its tests are.");
    return 0;
}
