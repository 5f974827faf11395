// make-demo-catalog: writes the demo catalog, its pictures, its package and a ready client data folder.
#include <cstdio>

int main()
{
    std::fprintf(stderr, "make-demo-catalog: not ready yet\n");
    return 1;
}
