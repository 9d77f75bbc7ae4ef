/*
 * Turns a stored application and parameter text into what a start needs: an argument list for the
 * start itself and one line of text to show. Both put the selected values in through PutValues,
 * which fetches single words with PickWord. They differ in order: BuildArguments splits first and
 * fills in afterwards, while BuildCommandLine fills in the unsplit text and adds no quotes.
 */
#include "platform/CCommandLine.h"

bool CCommandLine::NamesValues(const std::string& parameter)
{
    return parameter.find('%') != std::string::npos;
}

std::string CCommandLine::PickWord(const std::string& text, int n)
{
    if (n <= 0)
        return "";
    std::string::size_type pos = 0;
    // A pass either returns or moves pos to the blank behind the word just passed. In "ab  cd"
    // word 1 spans 0 to 2, word 2 starts at 4 and runs to the end, and asking for word 3 gives "".
    for (int word = 1;; ++word) {
        const std::string::size_type begin = text.find_first_not_of(' ', pos);
        if (begin == std::string::npos)
            return "";
        const std::string::size_type end = text.find(' ', begin);
        if (word == n)
            return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (end == std::string::npos)
            return "";
        pos = end;
    }
}

namespace {

// text with "%d" replaced by word d of the selected values and any other
// "%" by all of them.
std::string PutValues(const std::string& text, const std::string& selectedValues)
{
    std::string out;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // The length is tested first, so a "%" at the very end counts as one without a digit.
        const bool bDigit = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
        if (bDigit) {
            // Steps over the digit. A single digit counts: "%12" gives word 1 followed by "2", and
            // "%0" gives nothing. Inserted values are not scanned again, so a "%" inside them
            // stays as it is.
            ++i;
            out += CCommandLine::PickWord(selectedValues, text[i] - '0');
        } else {
            out += selectedValues;
        }
    }
    return out;
}

}  // namespace

std::string CCommandLine::BuildCommandLine(const std::string& application, const std::string& parameter,
                                           const std::string& selectedValues)
{
    std::string line = application;
    if (!NamesValues(parameter)) {
        if (!parameter.empty())
            line += " " + parameter;
        return line;
    }
    return line + " " + PutValues(parameter, selectedValues);
}

std::vector<std::string> CCommandLine::BuildArguments(const std::string& application, const std::string& parameter,
                                                      const std::string& selectedValues)
{
    // A "%" in the application is left alone. With the parameter "-n %" and the values "a b" the
    // result ends in two arguments, "-n" and "a b"; a field whose values are empty still yields an
    // empty argument.
    std::vector<std::string> args = SplitCommandLine(application);
    for (const std::string& field : SplitCommandLine(parameter))
        args.push_back(PutValues(field, selectedValues));
    return args;
}

std::vector<std::string> CCommandLine::SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> fields;
    std::string field;
    // A field has begun (a quoted run may leave it empty).
    bool bInField = false;
    // Quotes may open and close in the middle of a field: a"b c"d gives the single field "ab cd",
    // and "" on its own gives an empty one.
    bool bQuoted = false;
    for (const char c : commandLine) {
        if (c == '"') {
            bQuoted = !bQuoted;
            bInField = true;
        } else if (!bQuoted && (c == ' ' || c == '\t')) {
            // Further blanks in a run find no field begun and so add no empty ones.
            if (bInField)
                fields.push_back(field);
            field.clear();
            bInField = false;
        } else {
            field += c;
            bInField = true;
        }
    }
    // The last field has no separator behind it; a quote left open also ends here.
    if (bInField)
        fields.push_back(field);
    return fields;
}

std::string CCommandLine::ExecErrorText(int code)
{
    switch (code) {
    case 0:
        return "System was out of memory, executabe file corrupt, or relcations invalid";
    case 2:
        return "File was not found.";
    case 3:
        return "Path was not found.";
    case 5:
        return "Attempt was made to dynamically link to a task, or there was a sharing or network-protection error";
    case 8:
        return "There was insufficient memory to start the application.";
    case 11:
        return "Executable file was invalid. Not a Windows app or thera was an error in the .exe";
    case 12:
        return "Application was designed for a differnet operating system";
    case 13:
        return "Application was designed for MS-DOS 4.0";
    case 14:
        return "Type of executable file was unknown";
    case 16:
        return "Attemp was made to load a second instance of an file containing multiple data segments.";
    case 20:
        return "DLL file was invalid. One of the DLLs required to run this application was corrupt.";
    case 21:
        return "Application requires Microsoft Windows 32-bit extentions.";
    default:
        return std::to_string(code);
    }
}
