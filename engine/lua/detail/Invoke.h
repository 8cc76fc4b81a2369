/*
 * Wraps a C++ callable as an Overload that reads its arguments from the Lua stack, calls it and
 * pushes what it gives back. Callable takes the signature apart, and a Param adapter per parameter
 * decides how many Lua arguments it uses, what is stored meanwhile and what the callable receives.
 * Score makes a trial pass over the stack, where 0 means no match; Invoke goes through Run, which
 * checks self, fills one tuple with the arguments, calls, and pushes the result followed by the
 * out parameters. That tuple lives until the pushes are done, and pushes that may raise while it
 * or the result owns something go through Protect.
 */
#pragma once
// Calling C++ callables from the Lua stack: argument adapters, result pushing, and the Overload
// implementation every registered method, accessor and constructor uses.
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/lua/Convert.h"

namespace engine::lua::detail {

// ---- callable traits -------------------------------------------------------------------------

template <class F>
struct Callable : Callable<decltype(&F::operator())> {
    // Hides the true inherited from the specialisation for operator(), which would make
    // CallOverload treat the functor as a method of its own class. The operator must be neither
    // overloaded nor a template, or its address cannot be taken.
    static constexpr bool IsMember = false;  // a functor or lambda: a free function
};
template <class R, class... A>
struct Callable<R (*)(A...)> {
    using Result = R;
    using Params = std::tuple<A...>;
    using Class = void;
    static constexpr bool IsMember = false;
};
template <class R, class... A>
struct Callable<R (*)(A...) noexcept> : Callable<R (*)(A...)> {};
template <class R, class... A>
struct Callable<R(A...)> : Callable<R (*)(A...)> {};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...)> {
    using Result = R;
    using Params = std::tuple<A...>;
    using Class = C;
    static constexpr bool IsMember = true;
};
// The const and noexcept forms share the plain form's traits; constness of the method is dropped,
// as self is passed on as a non-const pointer.
template <class R, class C, class... A>
struct Callable<R (C::*)(A...) const> : Callable<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...) noexcept> : Callable<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...) const noexcept> : Callable<R (C::*)(A...)> {};
template <class F>
using CallableOf = Callable<std::decay_t<F>>;

// ---- default arguments ----------------------------------------------------------------------------

// Values for the trailing parameters of a method, static or constructor, used when a script leaves
// them out: .Method("Load", &Loader::Load, Defaults(LoadMode::Single)).
template <class... D>
struct Defaults {
    // In parameter order and matched from the end: the last value belongs to the last parameter.
    std::tuple<D...> values;
    explicit Defaults(D... d) : values(std::move(d)...) {}
};
template <class T>
struct IsDefaults : std::false_type {};
template <class... D>
struct IsDefaults<Defaults<D...>> : std::true_type {};

// ---- parameter adapters --------------------------------------------------------------------------

template <class T>
constexpr bool IsObjectRef = std::is_base_of_v<Object, std::remove_cvref_t<T>>;

// Keeps a reference to InOut away from the out-parameter adapter, whose constraints it would
// otherwise meet too.
template <class T>
struct IsInOut : std::false_type {};
template <class T>
struct IsInOut<InOut<T>> : std::true_type {};

template <class P, class Enable = void>
struct Param {  // by value, or const& of a type with its own converter
    using D = std::remove_cvref_t<P>;
    using Stored = D;
    static constexpr int Consumes = 1;
    static constexpr bool IsOut = false;
    static Stored Get(lua_State* L, int idx) { return Converter<D>::Get(L, idx); }
    static int Score(lua_State* L, int idx) { return Converter<D>::Score(L, idx); }
    // A by-value parameter is moved out of the tuple, so its stored value may be empty after the
    // call. A reference parameter is bound to the stored value itself.
    static decltype(auto) Pass(Stored& s) {
        if constexpr (std::is_reference_v<P>) return static_cast<P>(s);
        else return static_cast<Stored&&>(s);
    }
    static const char* Name() { return Converter<D>::Name(); }
};

// const T& of an object or value class: points into the userdata (valid for the call).
template <class P>
    requires(std::is_lvalue_reference_v<P> && std::is_const_v<std::remove_reference_t<P>> &&
             (GenericClass<std::remove_cvref_t<P>> || IsObjectRef<P>))
struct Param<P> {
    using D = std::remove_cvref_t<P>;
    using Stored = const D*;
    static constexpr int Consumes = 1;
    static constexpr bool IsOut = false;
    // Keeping an address avoids a copy and leaves nothing to destroy. Run leaves the argument on
    // the stack, which keeps the userdata from being collected during the call.
    static Stored Get(lua_State* L, int idx) {
        return static_cast<const D*>(CheckObject(L, idx, RequireClass<D>(), false));
    }
    static int Score(lua_State* L, int idx) { return ScoreObject(L, idx, RequireClass<D>(), false); }
    static const D& Pass(Stored s) { return *s; }
    static const char* Name() { return ClassName<D>(); }
};

// T& of an engine object: the object itself, never nil.
template <class P>
    requires(std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> && IsObjectRef<P>)
struct Param<P> {
    using D = std::remove_cvref_t<P>;
    using Stored = D*;
    static constexpr int Consumes = 1;
    static constexpr bool IsOut = false;
    static Stored Get(lua_State* L, int idx) { return static_cast<D*>(CheckObject(L, idx, RequireClass<D>(), false)); }
    static int Score(lua_State* L, int idx) { return ScoreObject(L, idx, RequireClass<D>(), false); }
    static D& Pass(Stored s) { return *s; }
    static const char* Name() { return ClassName<D>(); }
};

// T& of anything else: an out parameter. It takes no argument and comes back as an extra result.
template <class P>
    requires(std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> && !IsObjectRef<P> &&
             !IsInOut<std::remove_cvref_t<P>>::value)
struct Param<P> {
    using D = std::remove_cvref_t<P>;
    using Stored = D;
    // With 0 here the parameters that follow move down one Lua index: in f(int, float&, int) the
    // last one is the second Lua argument.
    static constexpr int Consumes = 0;
    static constexpr bool IsOut = true;
    // The callable starts from a value-initialised D, such as 0 for a number, so D needs a default
    // constructor.
    static Stored Get(lua_State*, int) { return D{}; }
    static int Score(lua_State*, int) { return 1; }
    static D& Pass(Stored& s) { return s; }
    static void PushOut(lua_State* L, const Stored& s) { Converter<D>::Push(L, s); }
    // Null leaves the parameter out of the signature text, which shows what a script passes.
    static const char* Name() { return nullptr; }
};

// InOut<T> (by value or reference): a ref parameter, read from its argument and handed back.
template <class P>
    requires IsInOut<std::remove_cvref_t<P>>::value
struct Param<P> {
    using D = std::remove_cvref_t<P>;
    using V = decltype(D::value);
    using Stored = D;
    static constexpr int Consumes = 1;
    static constexpr bool IsOut = true;
    static Stored Get(lua_State* L, int idx) {
        // LUA_TNONE is -1 and LUA_TNIL is 0, so a missing argument and an explicit nil both start
        // from a default value.
        if (lua_type(L, idx) <= LUA_TNIL) return D{};
        return D{Converter<V>::Get(L, idx)};
    }
    // A missing or nil argument still fits, but with 1, the lowest score that counts as a match.
    static int Score(lua_State* L, int idx) { return lua_type(L, idx) <= LUA_TNIL ? 1 : Converter<V>::Score(L, idx); }
    static D& Pass(Stored& s) { return s; }
    static void PushOut(lua_State* L, const Stored& s) { Converter<V>::Push(L, s.value); }
    static const char* Name() { return Converter<V>::Name(); }
};

// The VM itself, for glue that needs it. Takes no argument.
template <>
struct Param<lua_State*> {
    using Stored = lua_State*;
    // Takes no Lua index, so the parameters after it are numbered as if it were not there.
    static constexpr int Consumes = 0;
    static constexpr bool IsOut = false;
    static Stored Get(lua_State* L, int) { return L; }
    static int Score(lua_State*, int) { return 1; }
    static lua_State* Pass(Stored s) { return s; }
    static const char* Name() { return nullptr; }
};

// ---- results ------------------------------------------------------------------------------------

template <class R>
struct Result {
    using D = std::remove_cvref_t<R>;
    // The number of Lua values Push leaves. Run reports Count plus the outs to Lua, so Push has to
    // match it exactly.
    static constexpr int Count = 1;
    static constexpr bool Allocates = Converter<D>::Allocates;
    static void Push(lua_State* L, const D& v) { Converter<D>::Push(L, v); }
};
template <class... T>
struct Result<std::tuple<T...>> {
    static constexpr int Count = sizeof...(T);
    static constexpr bool Allocates = (Converter<std::remove_cvref_t<T>>::Allocates || ...);
    static void Push(lua_State* L, const std::tuple<T...>& v) {
        // The comma fold pushes from left to right, so the first tuple element becomes the first
        // Lua result.
        std::apply([L](const auto&... e) { (Converter<std::remove_cvref_t<decltype(e)>>::Push(L, e), ...); }, v);
    }
};
template <class A, class B>
struct Result<std::pair<A, B>> {
    // A pair comes back as two separate results, not as one object; with one out parameter added,
    // Run returns 3.
    static constexpr int Count = 2;
    static constexpr bool Allocates = Converter<A>::Allocates || Converter<B>::Allocates;
    static void Push(lua_State* L, const std::pair<A, B>& v) {
        Converter<A>::Push(L, v.first);
        Converter<B>::Push(L, v.second);
    }
};

// ---- the overload --------------------------------------------------------------------------------

template <class Tuple>
struct ParamPack;
template <class... P>
struct ParamPack<std::tuple<P...>> {
    // The extra 0 keeps the array from having zero length when there are no parameters.
    static constexpr int Consumes[] = {Param<P>::Consumes..., 0};
    // How many Lua arguments the parameters before i use. For (int, float&, int) the counts are 1,
    // 0, 1, so Offset(2) is 1; in a method, where First is 2, that parameter is read at index 3.
    static constexpr int Offset(size_t i) {
        constexpr int consumes[] = {Param<P>::Consumes..., 0};
        int s = 0;
        for (size_t k = 0; k < i; ++k) s += consumes[k];
        return s;
    }
    static constexpr int Arguments = (0 + ... + Param<P>::Consumes);
    static constexpr int Outs = (0 + ... + (Param<P>::IsOut ? 1 : 0));
    // True when skipping the tuple's destructor loses nothing, which lets Run push without
    // Protect. It also holds for an empty parameter list.
    static constexpr bool OwnersTrivial = (std::is_trivially_destructible_v<typename Param<P>::Stored> && ...);
    using Stored = std::tuple<typename Param<P>::Stored...>;
    static std::string Signature() {
        std::string s = "(";
        bool first = true;
        ((Param<P>::Name() ? (s += first ? "" : ", ", s += Param<P>::Name(), first = false) : false), ...);
        return s + ")";
    }
};

// Self of an instance member: the object at 1, as the registering class, then as the callable's class.
// Nearly always a live box of exactly that class: one compare of its class, then the general check.
template <class Self>
Self* CheckSelf(lua_State* L, const ClassInfo* cls) {
    // A box of another class, a dead box or a value that is no box falls through to CheckObject.
    // Self must be the C++ type behind cls, because static_cast checks nothing at run time.
    if (const Box* box = ToBox(L, 1); box && box->cls == cls && !IsDead(*box)) return static_cast<Self*>(box->Ptr());
    return static_cast<Self*>(CheckObject(L, 1, cls, false));
}

// The empty case is needed even for callables without self: CallOverload names DropFirst's type
// before choosing whether to use it, and the parameter list may be empty.
template <class Tuple>
struct DropFirst {
    using type = std::tuple<>;
    using head = void;
};
template <class H, class... T>
struct DropFirst<std::tuple<H, T...>> {
    using type = std::tuple<T...>;
    using head = H;
};

template <class Tuple, size_t From, class Seq>
struct TailOf;
// Default values are held by value, without const or reference. From 1 in (int, const
// std::string&, bool) gives a tuple of std::string and bool.
template <class Tuple, size_t From, size_t... I>
struct TailOf<Tuple, From, std::index_sequence<I...>> {
    using type = std::tuple<typename Param<std::tuple_element_t<From + I, Tuple>>::D...>;
};

// F called with the arguments at first..; self (when Self is not void) is argument 1, of class
// selfClass whose C++ type is Self. Instance callables take Self* or Self& first. The last
// NDefaults parameters take their values from the registration when the script leaves them out.
template <class F, class Self, size_t NDefaults = 0>
class CallOverload final : public Overload {
    using Tr = CallableOf<F>;
    static constexpr bool Member = Tr::IsMember;
    using AllParams = typename Tr::Params;
    using R = typename Tr::Result;
    // Free instance callables carry self as their first parameter.
    static constexpr bool SelfFirst = !Member && !std::is_void_v<Self>;
    using Params = std::conditional_t<SelfFirst, typename DropFirst<AllParams>::type, AllParams>;
    using Pack = ParamPack<Params>;
    // Lua indices start at 1, and self takes that place when there is one.
    static constexpr int First = std::is_void_v<Self> ? 1 : 2;
    static constexpr size_t NParams = std::tuple_size_v<Params>;
    static_assert(NDefaults <= NParams, "more default values than parameters");
    // Position of the first parameter with a default: 3 parameters with 1 default give 2. Without
    // defaults it equals NParams, which no parameter reaches.
    static constexpr size_t FirstDefault = NParams - NDefaults;
    using DefaultValues = typename TailOf<Params, FirstDefault, std::make_index_sequence<NDefaults>>::type;

    template <size_t... I>
    static constexpr bool DefaultsTakeArguments(std::index_sequence<I...>) {
        // A left-out argument is recognised by its index lying above the stack top, so the
        // parameter needs an index of its own. InOut has one but is refused as well, since it is
        // also an out.
        return ((Param<std::tuple_element_t<FirstDefault + I, Params>>::Consumes == 1 &&
                 !Param<std::tuple_element_t<FirstDefault + I, Params>>::IsOut) && ...);
    }
    static_assert(DefaultsTakeArguments(std::make_index_sequence<NDefaults>{}),
                  "default values are for parameters that take an argument");

public:
    // The defaults are converted to the parameters' own value types here, once, at registration.
    template <class... D>
    CallOverload(F f, const ClassInfo* selfClass, D&&... defaults)
        : m_fn(std::move(f)), m_selfClass(selfClass), m_defaults(std::forward<D>(defaults)...) {
        // Counts Lua arguments, not C++ parameters, with self included: a method taking (int,
        // float&, bool) has arity 3, and one default lowers minArity to 2.
        arity = Pack::Arguments + (std::is_void_v<Self> ? 0 : 1);
        minArity = arity - static_cast<int>(NDefaults);
    }
    int Invoke(lua_State* L) const override { return Run(L, std::make_index_sequence<std::tuple_size_v<Params>>{}); }
    int Score(lua_State* L, int) const override {
        return ScoreAll(L, std::make_index_sequence<std::tuple_size_v<Params>>{});
    }
    std::string Signature() const override {
        std::string s = Pack::Signature();
        // Goes in before the closing bracket: (a, b) with one default reads (a, b [1 optional]).
        if constexpr (NDefaults > 0) s.insert(s.size() - 1, " [" + std::to_string(NDefaults) + " optional]");
        return s;
    }

private:
    // Invoke is const, so a functor is called as const; a mutable lambda would not compile.
    F m_fn;
    const ClassInfo* m_selfClass;
    // Arg may hand out the address of one of these values, so they must stay unchanged and in
    // place while a call runs.
    [[no_unique_address]] DefaultValues m_defaults;

    // Argument I: from the stack, or its default value when the script left it out.
    template <size_t I>
    typename Param<std::tuple_element_t<I, Params>>::Stored Arg(lua_State* L, int top) const {
        using P = Param<std::tuple_element_t<I, Params>>;
        constexpr int idx = First + Pack::Offset(I);
        // The same as I >= FirstDefault. With 3 parameters and 1 default it holds for I = 2, which
        // takes element 0 of m_defaults.
        if constexpr (I + 1 > FirstDefault) {
            // An explicit nil still counts as given and goes to Get; the default is used just for
            // an argument beyond the top.
            if (idx > top) {
                const auto& d = std::get<I - FirstDefault>(m_defaults);
                // An adapter that stores a pointer to a class value gets the address of the
                // registered default, which outlives the call. The others get a copy, so the
                // callable cannot alter the default.
                if constexpr (std::is_pointer_v<typename P::Stored> && !std::is_pointer_v<typename P::D>) return &d;
                else return typename P::Stored(d);
            }
        }
        return P::Get(L, idx);
    }

    template <size_t... I>
    int ScoreAll(lua_State* L, std::index_sequence<I...>) const {
        // Starting at 1 lets a callable without arguments match too. Arguments scoring 2 and 1
        // make 1 + 2 + 1 = 4.
        int total = 1;
        if constexpr (!std::is_void_v<Self>) {
            const int s = ScoreObject(L, 1, m_selfClass, false);
            if (s == 0) return 0;
            total += s;
        }
        // The first misfit stops further scoring, as the fold short-circuits on ok. Parameters
        // that take no argument are passed over and add nothing.
        bool ok = true;
        ((ok = ok && (Param<std::tuple_element_t<I, Params>>::Consumes == 0 ||
                      [&] {
                          constexpr int idx = First + Pack::Offset(I);
                          // A left-out default fits without raising the total. A missing argument
                          // without a default goes on to Score at an empty index.
                          if (I + 1 > FirstDefault && idx > lua_gettop(L)) return true;  // left out
                          const int s = Param<std::tuple_element_t<I, Params>>::Score(L, idx);
                          total += s;
                          return s > 0;
                      }())),
         ...);
        return ok ? total : 0;
    }

    // decltype(auto) keeps a returned reference a reference, so Run can push from the original
    // without copying it first.
    template <class S, size_t... I>
    decltype(auto) Call(S* self, typename Pack::Stored& args, std::index_sequence<I...>) const {
        if constexpr (Member) {
            return std::invoke(m_fn, self, Param<std::tuple_element_t<I, Params>>::Pass(std::get<I>(args))...);
        } else if constexpr (SelfFirst) {
            using H = typename DropFirst<AllParams>::head;
            // A free function may declare self as a pointer or a reference; the first parameter's
            // type decides which form it is given.
            if constexpr (std::is_pointer_v<H>)
                return std::invoke(m_fn, self, Param<std::tuple_element_t<I, Params>>::Pass(std::get<I>(args))...);
            else
                return std::invoke(m_fn, *self, Param<std::tuple_element_t<I, Params>>::Pass(std::get<I>(args))...);
        } else {
            (void)self;
            return std::invoke(m_fn, Param<std::tuple_element_t<I, Params>>::Pass(std::get<I>(args))...);
        }
    }

    template <size_t... I>
    static void PushOuts(lua_State* L, const typename Pack::Stored& args, std::index_sequence<I...>) {
        (void)L;
        (void)args;
        (
            [&] {
                using P = Param<std::tuple_element_t<I, Params>>;
                // Outs are pushed in parameter order: f(int, float& a, bool& b) adds a, then b.
                if constexpr (P::IsOut) P::PushOut(L, std::get<I>(args));
            }(),
            ...);
    }

    template <size_t... I>
    int Run(lua_State* L, std::index_sequence<I...> seq) const {
        using SelfT = std::conditional_t<std::is_void_v<Self>, char, Self>;
        // Stays null for a callable without self, where Call does not use it.
        SelfT* self = nullptr;
        // Self is checked before the arguments are read, so a wrong self is reported ahead of a
        // wrong argument.
        if constexpr (!std::is_void_v<Self>) self = CheckSelf<SelfT>(L, m_selfClass);
        // Braced initialisation reads the arguments left to right.
        const int top = lua_gettop(L);
        (void)top;
        // Must outlive the pushes: a callable may return a reference to one of its own arguments,
        // and that storage is in this tuple. The top was taken beforehand, so values a converter
        // leaves on the stack do not pass for arguments.
        typename Pack::Stored args{Arg<I>(L, top)...};
        constexpr bool OutsAllocate =
            (false || ... ||
             (Param<std::tuple_element_t<I, Params>>::IsOut && !std::is_trivially_destructible_v<
                                                                   typename Param<std::tuple_element_t<I, Params>>::Stored>));
        if constexpr (std::is_void_v<R>) {
            Call(self, args, seq);
            if constexpr (Pack::Outs == 0) {
                return 0;
            } else if constexpr (!OutsAllocate && Pack::OwnersTrivial) {
                // Nothing here has a destructor to skip, so a raise may pass straight through.
                // f(int, float&) comes this way, while a std::string parameter beside the float&
                // sends it to Protect.
                PushOuts(L, args, seq);
                return Pack::Outs;
            } else {
                // If a push fails, LuaRaise unwinds this frame and destroys args before the
                // trampoline raises the error again.
                Protect(L, [&] { PushOuts(L, args, seq); });
                return Pack::Outs;
            }
        } else {
            decltype(auto) r = Call(self, args, seq);
            using RD = std::remove_cvref_t<R>;
            // A by-value result that owns memory must not be skipped by a raise, nor may the
            // arguments' owners; references point at storage that outlives the call.
            constexpr bool Owners = !Pack::OwnersTrivial || (!std::is_reference_v<R> && !std::is_trivially_destructible_v<RD>);
            // With a result, even a plain number as an out counts as allocating, which at worst
            // costs an unneeded Protect.
            constexpr bool Allocates = Result<RD>::Allocates || OutsAllocate || Pack::Outs > 0;
            if constexpr (Owners && Allocates) {
                // The result and the outs share one protected call, and the result goes first
                // because scripts receive the values in push order.
                Protect(L, [&] {
                    Result<RD>::Push(L, r);
                    PushOuts(L, args, seq);
                });
            } else {
                // Reached when there is no owner to lose or the pushes do not allocate, as for a
                // callable that takes a std::string and returns a type whose converter reports no
                // allocation.
                Result<RD>::Push(L, r);
                PushOuts(L, args, seq);
            }
            // bool f(int, float&) gives 1 + 1 = 2 results.
            return Result<RD>::Count + Pack::Outs;
        }
    }
};

// A hand-written function in the trampoline's style (throws, never raises).
class RawOverload final : public Overload {
public:
    // arity and minArity keep what Overload gives them, as the function looks at the stack itself.
    explicit RawOverload(int (*fn)(lua_State*)) : m_fn(fn) {}
    std::string Signature() const override { return "(...)"; }
    // The function must return the number of values it pushed, which is passed on unchanged.
    int Invoke(lua_State* L) const override { return m_fn(L); }
    // Fits whatever the arguments are, with the lowest matching score, the same as a CallOverload
    // that takes none.
    int Score(lua_State*, int) const override { return 1; }

private:
    int (*m_fn)(lua_State*);
};

template <class Self, class F>
std::unique_ptr<Overload> MakeOverload(F f, const ClassInfo* selfClass) {
    return std::make_unique<CallOverload<std::decay_t<F>, Self>>(std::move(f), selfClass);
}
template <class Self, class F, class... D>
std::unique_ptr<Overload> MakeOverload(F f, const ClassInfo* selfClass, Defaults<D...> defaults) {
    // Unpacks the registered values so that their number becomes NDefaults. They are moved out of
    // this function's own copy, which is not used afterwards.
    return std::apply(
        [&](auto&... d) {
            return std::unique_ptr<Overload>(
                std::make_unique<CallOverload<std::decay_t<F>, Self, sizeof...(D)>>(std::move(f), selfClass, std::move(d)...));
        },
        defaults.values);
}

}  // namespace engine::lua::detail
