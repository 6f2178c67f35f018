#pragma once

#include <Eigen/Core>

namespace nnet
{
// Row-major, as the model's values are laid out: one row per position or
// frame, the channels or features along the row.
using RowMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using RowArray = Eigen::Array<float, 1, Eigen::Dynamic>;
} // namespace nnet
