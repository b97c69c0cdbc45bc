/*
 * Builds the estimator's 19-stride boards: an all-empty board, a board parsed from text rows for
 * tests, and a text picture of a board's top-left size x size corner.
 */
#include "board/EvalBoard.h"

TEvalBoard EmptyEvalBoard()
{
    TEvalBoard board;
    board.fill(kEvalEmpty);
    return board;
}

TEvalBoard EvalBoardFromRows(std::initializer_list<std::string_view> rows)
{
    TEvalBoard board = EmptyEvalBoard();
    int row = 1;
    for (std::string_view text : rows) {
        if (row > kEvalMaxSize) break;
        int col = 1;
        for (char ch : text) {
            // Blanks use no column, but any other character, '.' included, fills one: "X . O"
            // gives Black at column 1, empty at 2, White at 3.
            if (ch == ' ') continue;
            if (col > kEvalMaxSize) break;
            char stone = kEvalEmpty;
            if (ch == 'X' || ch == 'B')
                stone = kEvalBlack;
            else if (ch == 'O' || ch == 'W')
                stone = kEvalWhite;
            board[EvalIndex(row, col)] = stone;
            ++col;
        }
        ++row;
    }
    return board;
}

std::string EvalBoardToText(const TEvalBoard& board, int size)
{
    std::string text;
    for (int row = 1; row <= size; ++row) {
        for (int col = 1; col <= size; ++col) {
            char ch = board[EvalIndex(row, col)];
            text += ch == kEvalBlack ? 'X' : ch == kEvalWhite ? 'O' : '.';
        }
        text += '\n';
    }
    return text;
}
