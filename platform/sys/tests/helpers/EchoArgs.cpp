// Test helper started by the process tests: writes its working folder and its
// arguments, one a line, to the file named by its first argument, then exits with the
// status given as its second argument (0 when absent).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    FILE* out = std::fopen(argv[1], "w");
    if (!out) return 3;
    char cwd[4096];
    std::fprintf(out, "%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    for (int i = 2; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
    std::fclose(out);
    return argc > 2 ? std::atoi(argv[2]) : 0;
}
