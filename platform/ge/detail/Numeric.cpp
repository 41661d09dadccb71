/*
 * Bringing an angle into one turn, integrating a function over an interval, and searching an
 * interval for a function's minimum without derivatives. The integral compares two nested rules on
 * an interval and halves it while they disagree, handing each half's estimate down so that no
 * interval is evaluated twice. The search narrows a bracket around the best point so far, by
 * parabolas where they behave and by golden sections elsewhere. No state is kept between calls.
 */
#include "platform/ge/detail/Numeric.h"

#include <algorithm>
#include <cmath>

namespace ge::detail {

double NormalizeAngle(double angle) {
    if (!std::isfinite(angle)) return std::nan("");
    double a = std::fmod(angle, kTwoPi);
    if (a < 0.0) a += kTwoPi;
    // A tiny negative angle such as -1e-17 rounds to a full turn when kTwoPi is added; this keeps
    // the result below kTwoPi.
    if (a >= kTwoPi) a = 0.0;
    return a;
}

namespace {

// Kronrod nodes and weights of the 15-point rule; the odd-indexed nodes with gaussWeights form
// the embedded 7-point Gauss rule.
constexpr double kKronrodNodes[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                     0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                     0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                     0.207784955007898467600689403773245, 0.0};
constexpr double kKronrodWeights[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                       0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                       0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                       0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double kGaussWeights[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                     0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

struct Estimate {
    double kronrod;
    double error;
};

// Both rules share the same 15 samples, so the error estimate costs no further calls of f. With b
// below a, half is negative and the integral changes sign, while the error stays positive.
Estimate KronrodOnce(const std::function<double(double)>& f, double a, double b) {
    const double centre = 0.5 * (a + b), half = 0.5 * (b - a);
    const double fc = f(centre);
    double kronrod = fc * kKronrodWeights[7];
    double gauss = fc * kGaussWeights[3];
    for (int i = 0; i < 7; ++i) {
        const double dx = half * kKronrodNodes[i];
        const double sum = f(centre - dx) + f(centre + dx);
        kronrod += kKronrodWeights[i] * sum;
        if (i % 2 == 1) gauss += kGaussWeights[i / 2] * sum;
    }
    return {kronrod * half, std::fabs((kronrod - gauss) * half)};
}

double IntegrateRecursive(const std::function<double(double)>& f, double a, double b, double absTol, int depth,
                          const Estimate& whole) {
    // The depth and width limits end the halving even where the tolerance is not met; the estimate
    // is then returned as it is.
    if (whole.error <= absTol || depth >= 40 || !(std::fabs(b - a) > 1e-15 * (1.0 + std::fabs(a))))
        return whole.kronrod;
    const double mid = 0.5 * (a + b);
    const Estimate left = KronrodOnce(f, a, mid), right = KronrodOnce(f, mid, b);
    // A non-finite error never meets the tolerance, so going on would split down to the limits.
    if (!std::isfinite(left.kronrod + right.kronrod)) return left.kronrod + right.kronrod;
    // Each half gets half the tolerance, 1e-6 becoming 5e-7 twice, so the parts' allowances still
    // add up to the whole.
    return IntegrateRecursive(f, a, mid, 0.5 * absTol, depth + 1, left) +
           IntegrateRecursive(f, mid, b, 0.5 * absTol, depth + 1, right);
}

}  // namespace

double Integrate(const std::function<double(double)>& f, double a, double b, double absTol) {
    if (!(std::isfinite(a) && std::isfinite(b))) return std::nan("");
    if (a == b) return 0.0;
    const double tol = std::max(absTol, 1e-15);
    const Estimate whole = KronrodOnce(f, a, b);
    if (!std::isfinite(whole.kronrod)) return whole.kronrod;
    return IntegrateRecursive(f, a, b, tol, 0, whole);
}

// Returns the place of the minimum, not its value. x is the best point so far, w and v the
// runners-up whose values shape the parabola. With several minima it may settle in a local one.
double MinimizeOnInterval(const std::function<double(double)>& f, double a, double b, double xTol) {
    if (a > b) std::swap(a, b);
    const double golden = 0.3819660112501051;
    double x = a + golden * (b - a), w = x, v = x;
    double fx = f(x), fw = fx, fv = fx;
    double d = 0.0, e = 0.0;
    for (int iter = 0; iter < 200; ++iter) {
        const double mid = 0.5 * (a + b);
        const double tol1 = xTol + 1e-15 * std::fabs(x), tol2 = 2.0 * tol1;
        // Holds once both ends of the bracket lie within tol2 of x.
        if (std::fabs(x - mid) <= tol2 - 0.5 * (b - a)) break;
        bool parabolic = false;
        if (std::fabs(e) > tol1) {
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            // The sign moves into p, so the bounds below can be tested without dividing; q = 0
            // fails them.
            if (q > 0.0) p = -p;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            // The parabola's step must stay inside the bracket and be under half the step before
            // last, or a golden section is taken.
            if (std::fabs(p) < std::fabs(0.5 * q * etemp) && p > q * (a - x) && p < q * (b - x)) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = (mid >= x) ? tol1 : -tol1;
                parabolic = true;
            }
        }
        if (!parabolic) {
            e = (x >= mid) ? a - x : b - x;
            d = golden * e;
        }
        // Samples closer to x than tol1 would tell little but rounding.
        const double u = std::fabs(d) >= tol1 ? x + d : x + (d > 0 ? tol1 : -tol1);
        const double fu = f(u);
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            // A worse point still narrows the bracket, becoming its end on that side of x.
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    return x;
}

}  // namespace ge::detail
