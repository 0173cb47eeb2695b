#pragma once
// Base of the nonlinear least-squares models. A model supplies `evaluate`, the
// residual of every data item for a parameter vector, and calls `fit` to move the
// parameters to the least-squares optimum (MINPACK's Levenberg-Marquardt lmdif).
// The working storage stays in the object, so repeated fits of sizes already
// seen do not allocate. One thread at a time may use an object.

#include <cstdint>
#include <vector>

class LMFit {
public:
    LMFit() = default;
    LMFit(const LMFit&) = default;
    LMFit& operator=(const LMFit&) = default;

    // Writes `count` residuals for `parameters`; `data` is the pointer given to
    // `fit`, passed through unchanged. The base implementation writes nothing.
    virtual void evaluate(double* residuals, const double* parameters, unsigned count, const void* data);

    // Fits `parameterCount` parameters (start values in, fitted values out) to
    // `count` data items and returns the number of evaluations made, the initial one
    // and the Jacobian columns included. Unusable input (fewer items than parameters,
    // a negative tolerance) makes no evaluation and returns 0.
    int32_t fit(double* parameters, unsigned count, const void* data, double tolerance);

    int32_t getParameterCount() const { return parameterCount; }

protected:
    // Not deleted through a base pointer: models are held by value.
    ~LMFit() = default;

    int32_t parameterCount = 3;

private:
    static int callback(void* state, int m, int n, const double* x, double* residuals, int flag);

    std::vector<double> residuals_;
    std::vector<double> jacobian_;
    std::vector<double> diagonal_;
    std::vector<double> transformedResiduals_;
    std::vector<double> work1_;
    std::vector<double> work2_;
    std::vector<double> work3_;
    std::vector<double> work4_;
    std::vector<int> pivots_;
};
