// exchange-server: serves the demo catalog's package, pictures and state on 127.0.0.1.
#include <cstdio>

int main()
{
    std::fprintf(stderr, "exchange-server: not ready yet\n");
    return 1;
}
