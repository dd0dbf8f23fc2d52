#pragma once
// The program's windows are created once and live for the whole run; the
// main window reaches the others' public members through this table, and
// they reach the main window through `shell`.

namespace kestamo {

class Shell;
class Form1;
class Form2;
class Form3;
class Form4;
class Form5;
class Form7;
class Form8;

struct Windows {
    Shell* shell = nullptr;
    Form8* form8 = nullptr;
    Form1* form1 = nullptr;
    Form2* form2 = nullptr;
    Form3* form3 = nullptr;
    Form4* form4 = nullptr;
    Form5* form5 = nullptr;
    Form7* form7 = nullptr;
};

Windows& windows();

}  // namespace kestamo
