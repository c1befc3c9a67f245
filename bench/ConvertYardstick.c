/* The yardstick for kvx: a plain C program that does the least a converter
 * reading the same files can do. It reads the symbols file and the definitions
 * file of a program folder, finds the two units by symbol, evaluates their
 * left-to-right formulas and prints the result, as `kvx 12 ft m` does. Without
 * a request it reads lines "ENTRY FROM TO" from standard input, the naive loop
 * (sscanf, a lookup of the pair, printf) that kvx's stream is compared with.
 *
 *   kvx_convert_yardstick <program folder> <definitions file name> [ENTRY FROM TO]
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char* ReadFile(const char* folder, const char* name, long* size) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", folder, name);
    FILE* file = fopen(path, "rb");
    if (!file)
        return NULL;
    fseek(file, 0, SEEK_END);
    *size = ftell(file);
    rewind(file);
    char* data = malloc((size_t)*size + 1);
    if (data && fread(data, 1, (size_t)*size, file) != (size_t)*size)
        *size = 0;
    fclose(file);
    if (data)
        data[*size] = '\0';
    return data;
}

/* The rubric and position of the unit with that symbol: "RUB\tpos\tfromBase\tsym...". */
static int FindSymbol(char* symbols, const char* symbol, char rubric[8]) {
    for (char* line = strtok(symbols, "\n"); line; line = strtok(NULL, "\n")) {
        char* fields[64];
        int count = 0;
        for (char* field = line; field && count < 64; count++) {
            fields[count] = field;
            field = strchr(field, '\t');
            if (field)
                *field++ = '\0';
        }
        for (int i = 3; i < count; i++)
            if (!strcmp(fields[i], symbol)) {
                snprintf(rubric, 8, "%s", fields[0]);
                return atoi(fields[1]);
            }
    }
    return -1;
}

/* The formula (field 2: from the base, 3: to the base) of a rubric's unit, from
 * the UTF-16LE definitions file "RUB;Name;fromBase;toBase[;code]", as ASCII. */
static int FindFormula(const char* defs, long size, const char* rubric, int position, int field,
                       char* out, size_t room) {
    char line[1024];
    size_t length = 0;
    for (long i = 0; i + 1 < size; i += 2) {
        const unsigned unit = (unsigned char)defs[i] | (unsigned char)defs[i + 1] << 8;
        if (unit != '\n') {
            if (length + 1 < sizeof line)
                line[length++] = unit < 0x80 ? (char)unit : '?';
            continue;
        }
        line[length] = '\0';
        length = 0;
        const size_t rubricLength = strlen(rubric);
        if (strncmp(line, rubric, rubricLength) || line[rubricLength] != ';' || position-- > 0)
            continue;
        char* at = line;
        for (int k = 0; k < field && at; k++)
            at = strchr(at, ';') ? strchr(at, ';') + 1 : NULL;
        if (!at)
            return 0;
        snprintf(out, room, "%.*s", (int)strcspn(at, ";\r"), at);
        return 1;
    }
    return 0;
}

/* A left-to-right formula over $ and numbers: "$*0.3048", "$/0.3048*2+1". */
static double Evaluate(const char* formula, double value) {
    double result = 0;
    char op = '=';
    for (const char* at = formula; *at;) {
        char* end;
        double operand = *at == '$' ? (end = (char*)at + 1, value) : strtod(at, &end);
        if (end == at)
            return 0;
        switch (op) {
        case '=': result = operand; break;
        case '+': result += operand; break;
        case '-': result -= operand; break;
        case '*': result *= operand; break;
        case '/': result /= operand; break;
        }
        op = *end;
        at = *end ? end + 1 : end;
    }
    return result;
}

struct Pair {
    char from[64], to[64], toBase[256], fromBase[256];
};

/* The formulas of a pair of units: 0 when they are not of one rubric. */
static int FindPair(const char* symbols, long symbolsSize, const char* defs, long defsSize,
                    const char* from, const char* to, struct Pair* pair) {
    char* copy = malloc((size_t)symbolsSize + 1);
    char fromRubric[8], toRubric[8];
    memcpy(copy, symbols, (size_t)symbolsSize + 1);
    const int fromAt = FindSymbol(copy, from, fromRubric);
    memcpy(copy, symbols, (size_t)symbolsSize + 1);
    const int toAt = FindSymbol(copy, to, toRubric);
    free(copy);
    snprintf(pair->from, sizeof pair->from, "%s", from);
    snprintf(pair->to, sizeof pair->to, "%s", to);
    return fromAt >= 0 && toAt >= 0 && !strcmp(fromRubric, toRubric) &&
           FindFormula(defs, defsSize, fromRubric, fromAt, 3, pair->toBase, sizeof pair->toBase) &&
           FindFormula(defs, defsSize, toRubric, toAt, 2, pair->fromBase, sizeof pair->fromBase);
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 6) {
        fprintf(stderr, "usage: %s <program folder> <definitions file> [ENTRY FROM TO]\n",
                argv[0]);
        return 2;
    }
    long symbolsSize = 0, defsSize = 0;
    char* symbols = ReadFile(argv[1], "unit-symbols.tsv", &symbolsSize);
    char* defs = ReadFile(argv[1], argv[2], &defsSize);
    if (!symbols || !defs)
        return 1;
    struct Pair pair;
    if (argc == 6) {
        if (!FindPair(symbols, symbolsSize, defs, defsSize, argv[4], argv[5], &pair))
            return 1;
        printf("%.15g\n", Evaluate(pair.fromBase, Evaluate(pair.toBase, strtod(argv[3], NULL))));
        return 0;
    }
    /* The pairs met so far, looked through from the newest. */
    struct Pair* pairs = NULL;
    int count = 0;
    char line[512], from[64], to[64];
    double value;
    while (fgets(line, sizeof line, stdin)) {
        if (sscanf(line, "%lf %63s %63s", &value, from, to) != 3) {
            puts("?");
            continue;
        }
        int k = count - 1;
        while (k >= 0 && (strcmp(pairs[k].from, from) || strcmp(pairs[k].to, to)))
            k--;
        if (k < 0) {
            if (!FindPair(symbols, symbolsSize, defs, defsSize, from, to, &pair)) {
                puts("?");
                continue;
            }
            pairs = realloc(pairs, sizeof *pairs * (size_t)(count + 1));
            pairs[count] = pair;
            k = count++;
        }
        printf("%.15g\n", Evaluate(pairs[k].fromBase, Evaluate(pairs[k].toBase, value)));
    }
    return 0;
}
