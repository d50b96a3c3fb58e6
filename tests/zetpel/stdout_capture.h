// Standard-output capture for the tests of the engine's console lines.
#pragma once

#include <stdio.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace zt {

// Captures everything written to standard output (file descriptor 1) while
// it lives; Text() ends the capture and returns what was written.
class StdoutCapture {
public:
    StdoutCapture() {
        fflush(stdout);
        file_ = tmpfile();
        saved_ = dup(1);
        dup2(fileno(file_), 1);
    }
    // A failure reported while the capture ran went into it: it is shown
    // on standard error then.
    ~StdoutCapture() {
        Text();
        if (file_) fclose(file_);
        if (::testing::Test::HasFailure()) fputs(text_.c_str(), stderr);
    }
    std::string Text() {
        if (saved_ >= 0) {
            fflush(stdout);
            dup2(saved_, 1);
            close(saved_);
            saved_ = -1;
            fseek(file_, 0, SEEK_SET);
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, file_)) > 0) text_.append(buf, n);
        }
        return text_;
    }

private:
    FILE* file_ = nullptr;
    int saved_ = -1;
    std::string text_;
};

}  // namespace zt
