#include "dsp/VectorOps.h"

#include "dsp/CorvfCcf_If.h"
#include "dsp/CorvfFFTGen.h"
#include "dsp/GenericVectorOps.h"

// Constant-initialised: every slot is usable before any static initialiser
// has run, whatever order the linker gives them.
constinit VectorOpTable vectorOps = {
    genericOps::allocFloats,
    genericOps::freeFloats,
    genericOps::setZero,
    genericOps::findMax,
    genericOps::findMin,
    genericOps::computeMean,
    genericOps::computeStdDev,
    genericOps::computeRms,
    genericOps::takeMax,
    genericOps::add,
    genericOps::addConstant,
    genericOps::subtract,
    genericOps::multiply,
    genericOps::multiplyConstant,
    genericOps::divide,
    genericOps::multiplyAccumulate,
    genericOps::applyAbs,
    genericOps::applyExp,
    genericOps::applySqrt,
    genericOps::applyLogWithFloor,
    genericOps::dotProduct,
    genericOps::replaceBelow,
    genericOps::replaceAbove,
    genericOps::packSpectrum,
    genericOps::unpackSpectrum,
    genericOps::addComplex,
    genericOps::multiplySpectrum,
    genericOps::reserved,
    genericOps::computePhase,
    genericOps::multiplyAccumulateSpectrum,
    genericOps::computeMagnitude,
    genericOps::conjugateSpectrum,
    genericOps::wrapPhase,
    genericOps::computeSinCos,
    genericOps::realIndex,
    genericOps::imagIndex,
    CorvfFFTGen::createInstance,
    CorvfFFTGen::destroyInstance,
    CorvfCcf_If::createInstance,
    genericOps::destroyInstance,
};
