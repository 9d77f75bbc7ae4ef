#pragma once

#include <string>
#include <vector>

// The command line of a program connected to an attribute: built from the
// stored parameter text and the values selected in the entry pane, split
// into the program and its arguments, and the texts of a failed start.
class CCommandLine {
public:
    // The parameter puts the selected values into the command line itself
    // (it holds "%"); otherwise they go to the clipboard.
    static bool NamesValues(const std::string& parameter);

    // Word n of text, counted from 1; words are the runs of characters
    // other than the blank (tabs and line breaks belong to words). "" when
    // n is 0 or the text has fewer words.
    static std::string PickWord(const std::string& text, int n);

    // The application, then " " and the parameter when it is not empty.
    // In a parameter with "%", "%d" (a digit) becomes word d of the
    // selected values and any other "%" all of them. The text a failed
    // start shows.
    static std::string BuildCommandLine(const std::string& application, const std::string& parameter,
                                        const std::string& selectedValues);

    // The program (first) and the arguments it is started with: the
    // application and the parameter as written are split into fields first
    // (SplitCommandLine), and only then do "%d" and "%" in a field of the
    // parameter take the values in, as BuildCommandLine does. A value thus
    // never splits, joins or quotes arguments: whatever blanks, tabs or
    // quotes it holds, it stays inside the field that named it.
    static std::vector<std::string> BuildArguments(const std::string& application, const std::string& parameter,
                                                   const std::string& selectedValues);

    // The program (first) and its arguments: fields separated by blanks and
    // tabs, where a double-quoted run keeps its blanks and loses its quotes.
    // Nothing else has a meaning: the text never reaches a shell.
    static std::vector<std::string> SplitCommandLine(const std::string& commandLine);

    // What a failed start's code means; a code without a text is shown as
    // its number.
    static std::string ExecErrorText(int code);
};
