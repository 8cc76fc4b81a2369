#pragma once
// Samples of a class with an instance method (Foo) and of extension methods on it (FooExtension).
namespace VIror::Test {

class Foo {
public:
    void Test1();  // logs "Foo.Test1"
};

class FooExtension {
public:
    static int GetNumber(Foo& foo, int n);  // n
    static void Test2(Foo& foo);            // logs "Foo.Test2"
};

}  // namespace VIror::Test
