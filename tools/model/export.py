#!/usr/bin/python3
"""Writes the chord network, a PyTorch model, as a model text the C++ loader reads.

The text is the JSON model format of the Keras converter the engine was first
built with: a Keras 2.4 model description, the weights as base64 float32
arrays keyed by layer name, the SHA-256 hash of the weights, and one test case
whose outputs PyTorch computes here, so that the C++ loader can prove it
reproduces this model.

    /usr/bin/python3 tools/model/export.py --preset full --seed 1 out.json
    /usr/bin/python3 tools/model/export.py --state-dict trained.pt out.json

Run it with Debian's /usr/bin/python3, which sees python3-torch.
"""

import argparse
import base64
import hashlib
import json

import numpy as np
import torch
from torch import nn

# Network shapes: input bands, (filters, filters) per convolution block,
# LSTM units per direction, number of bidirectional LSTM layers, outputs.
PRESETS = {
    "full": dict(bands=180, blocks=((32, 32), (64, 64), (64, 64)), units=64, lstms=2, outputs=24),
    # Every layer kind at sizes small enough to check by eye; odd sizes so
    # that a mixed-up axis shows.
    "small": dict(bands=20, blocks=((3, 4), (4, 5)), units=5, lstms=2, outputs=6),
}

TEST_FRAMES = 32
BASE64_PIECE = 1024


class ChordNet(nn.Module):
    """Input [batch, frames, bands]; returns logits (the sigmoid is applied at export)."""

    def __init__(self, bands=180, blocks=((32, 32), (64, 64), (64, 64)), units=64, lstms=2, outputs=24):
        super().__init__()
        self.bands = bands
        self.conv_names = []
        channels, length = 1, bands
        for a, b in blocks:
            for filters in (a, b):
                name = keras_name("conv1d", len(self.conv_names))
                # A per-frame Conv1D as a 2-D convolution: about 3x faster in
                # channels_last memory format than nn.Conv1d when training.
                setattr(self, name, nn.Conv2d(channels, filters, (1, 3)))
                self.conv_names.append(name)
                channels, length = filters, length - 2
            length //= 2
        self.blocks = len(blocks)
        self.flat = channels * length
        self.pool, self.drop = nn.MaxPool2d((1, 2)), nn.Dropout(0.5)
        # Keras's epsilon and momentum (0.99 there is 0.01 here).
        self.batch_normalization = nn.BatchNorm1d(self.flat, eps=1e-3, momentum=0.01)
        self.lstm_names = []
        width = self.flat
        for i in range(lstms):
            name = keras_name("bidirectional", i)
            setattr(self, name, nn.LSTM(width, units, batch_first=True, bidirectional=True))
            self.lstm_names.append(name)
            width = 2 * units
        self.dense = nn.Linear(width, outputs)

    def forward(self, x):
        b, t, k = x.shape
        h = x.reshape(b * t, 1, 1, k).contiguous(memory_format=torch.channels_last)
        for i in range(self.blocks):
            first, second = self.conv_names[2 * i:2 * i + 2]
            h = torch.relu(getattr(self, first)(h))
            h = torch.relu(getattr(self, second)(h))
            h = self.drop(self.pool(h))
        # Keras flattens channels last: position p, channel c goes to p * C + c.
        h = h.permute(0, 2, 3, 1).reshape(b * t, self.flat)
        h = self.batch_normalization(h).reshape(b, t, self.flat)
        for name in self.lstm_names:
            h = getattr(self, name)(h)[0]
        return self.dense(self.drop(h))


def keras_name(base, index):
    return base if index == 0 else f"{base}_{index}"


def randomize(model, seed):
    """Seeded weights. The batch-normalisation statistics are drawn too, so that
    they are not the identity the default initialisation leaves, and the output
    layer is scaled up so that the outputs spread over (0, 1) instead of
    clustering at 0.5, where a wrong weight layout would hardly show."""
    torch.manual_seed(seed)
    for module in model.modules():
        if hasattr(module, "reset_parameters"):
            module.reset_parameters()
    bn = model.batch_normalization
    with torch.no_grad():
        bn.weight.uniform_(0.5, 1.5)
        bn.bias.normal_(0.0, 0.2)
        bn.running_mean.normal_(0.0, 0.5)
        bn.running_var.uniform_(0.25, 2.0)
        model.dense.weight.mul_(10.0)


def floats(array):
    """A float32 array as the format stores it: little-endian bytes, base64,
    cut into pieces of 1024 characters."""
    data = np.ascontiguousarray(array, dtype="<f4").tobytes()
    text = base64.b64encode(data).decode("ascii")
    return [text[i:i + BASE64_PIECE] for i in range(0, len(text), BASE64_PIECE)]


def numpy(tensor):
    return tensor.detach().cpu().numpy().astype(np.float32)


class Writer:
    """Collects the layers in order, with their parameters in the format's
    layout and, for the hash, in Keras's own layout."""

    def __init__(self):
        self.layers = []
        self.params = {}
        self.sha = hashlib.sha256()
        self.previous = None

    def add(self, class_name, name, config, keras_weights=(), params=None):
        config = dict(config, name=name)
        if class_name != "InputLayer":
            config.update(trainable=True, dtype="float32")
        inbound = [[[self.previous, 0, 0, {}]]] if self.previous else []
        self.layers.append({"class_name": class_name, "config": config, "name": name, "inbound_nodes": inbound})
        if params is not None:
            self.params[name] = params
        for w in keras_weights:
            self.sha.update(np.ascontiguousarray(w, dtype="<f4").tobytes())
        self.sha.update(name.encode("ascii"))
        self.previous = name

    def time_distributed(self, class_name, name, config, input_rank, output_rank, keras_weights=(), params=None):
        params = dict(params or {}, td_input_len=floats([input_rank]), td_output_len=floats([output_rank]))
        inner = {"class_name": class_name, "config": dict(config, name=name, trainable=True, dtype="float32")}
        self.add("TimeDistributed", name, {"layer": inner}, keras_weights, params)


def conv_config(filters):
    return {"filters": filters, "kernel_size": [3], "strides": [1], "padding": "valid",
            "data_format": "channels_last", "dilation_rate": [1], "groups": 1,
            "activation": "relu", "use_bias": True}


def lstm_config(name, units):
    return {"name": name, "trainable": True, "dtype": "float32", "units": units,
            "activation": "tanh", "recurrent_activation": "sigmoid", "use_bias": True,
            "return_sequences": True, "return_state": False, "go_backwards": False,
            "stateful": False, "unroll": False, "time_major": False,
            "dropout": 0.0, "recurrent_dropout": 0.0, "implementation": 2}


def describe(model):
    """The model's layers, parameters and hash in the format."""
    w = Writer()
    w.add("InputLayer", "input_1", {"batch_input_shape": [None, None, model.bands, 1],
                                    "dtype": "float32", "sparse": False, "ragged": False})
    counters = {"max_pooling1d": 0, "dropout": 0}

    def next_name(base):
        name = keras_name(base, counters[base])
        counters[base] += 1
        return name

    for i, conv_name in enumerate(model.conv_names):
        conv = getattr(model, conv_name)
        kernel = numpy(conv.weight)[:, :, 0, :]              # [filters, in, kernel]
        w.time_distributed("Conv1D", conv_name, conv_config(conv.out_channels), 3, 3,
                           keras_weights=(kernel.transpose(2, 1, 0), numpy(conv.bias)),
                           params={"weights": floats(kernel.transpose(0, 2, 1)),   # [filters, kernel, in]
                                   "bias": floats(numpy(conv.bias))})
        if i % 2 == 1:
            w.time_distributed("MaxPooling1D", next_name("max_pooling1d"),
                               {"pool_size": [2], "strides": [2], "padding": "valid",
                                "data_format": "channels_last"}, 3, 3)
            w.add("Dropout", next_name("dropout"), {"rate": 0.5, "noise_shape": None, "seed": None})
    w.time_distributed("Flatten", "flatten", {"data_format": "channels_last"}, 3, 2)

    bn = model.batch_normalization
    gamma, beta = numpy(bn.weight), numpy(bn.bias)
    mean, var = numpy(bn.running_mean), numpy(bn.running_var)
    w.add("BatchNormalization", "batch_normalization",
          {"axis": [2], "momentum": 0.99, "epsilon": bn.eps, "center": True, "scale": True},
          keras_weights=(gamma, beta, mean, var),
          params={"gamma": floats(gamma), "beta": floats(beta),
                  "moving_mean": floats(mean), "moving_variance": floats(var)})

    for i, name in enumerate(model.lstm_names):
        lstm = getattr(model, name)
        keras, params = [], {}
        # PyTorch keeps the gates in Keras's order (input, forget, cell,
        # output) but transposed, and with two biases where Keras has one.
        for direction, suffix in (("forward", ""), ("backward", "_reverse")):
            kernel = numpy(getattr(lstm, "weight_ih_l0" + suffix)).T
            recurrent = numpy(getattr(lstm, "weight_hh_l0" + suffix)).T
            bias = numpy(getattr(lstm, "bias_ih_l0" + suffix) + getattr(lstm, "bias_hh_l0" + suffix))
            keras += [kernel, recurrent, bias]
            params[direction + "_weights"] = floats(kernel)
            params[direction + "_recurrent_weights"] = floats(recurrent)
            params[direction + "_bias"] = floats(bias)
        w.add("Bidirectional", name,
              {"layer": {"class_name": "LSTM", "config": lstm_config(keras_name("lstm", i), lstm.hidden_size)},
               "merge_mode": "concat"},
              keras_weights=keras, params=params)

    w.add("Dropout", next_name("dropout"), {"rate": 0.5, "noise_shape": None, "seed": None})
    kernel, bias = numpy(model.dense.weight).T, numpy(model.dense.bias)
    w.add("Dense", "dense", {"units": model.dense.out_features, "activation": "sigmoid", "use_bias": True},
          keras_weights=(kernel, bias), params={"weights": floats(kernel), "bias": floats(bias)})
    return w


def tensor(array):
    return {"shape": list(array.shape), "values": floats(array)}


def model_text(model, seed):
    model.eval()
    w = describe(model)
    generator = torch.Generator().manual_seed(seed)
    x = torch.randn(1, TEST_FRAMES, model.bands, generator=generator)
    with torch.no_grad():
        y = torch.sigmoid(model(x))
    document = {
        "architecture": {
            "class_name": "Functional",
            "config": {"name": "sequential", "layers": w.layers,
                       "input_layers": [["input_1", 0, 0]], "output_layers": [["dense", 0, 0]]},
            "keras_version": "2.4.0",
            "backend": "tensorflow",
        },
        "hash": w.sha.hexdigest(),
        "image_data_format": "channels_last",
        "input_shapes": [[None, model.bands, 1]],
        "output_shapes": [[None, model.dense.out_features]],
        "tests": [{"inputs": [tensor(numpy(x[0]).reshape(TEST_FRAMES, model.bands, 1))],
                   "outputs": [tensor(numpy(y[0]))]}],
        "trainable_params": w.params,
    }
    return json.dumps(document, sort_keys=True, indent=2)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", help="model text to write")
    parser.add_argument("--preset", choices=sorted(PRESETS), default="full", help="network shapes")
    parser.add_argument("--seed", type=int, default=1,
                        help="seed of the random weights (without --state-dict) and of the test input")
    parser.add_argument("--state-dict", help="trained weights (torch.save of the model's state_dict)")
    args = parser.parse_args()

    model = ChordNet(**PRESETS[args.preset])
    if args.state_dict:
        model.load_state_dict(torch.load(args.state_dict, map_location="cpu"))
    else:
        randomize(model, args.seed)
    text = model_text(model, args.seed)
    with open(args.output, "w", encoding="ascii") as f:
        f.write(text)


if __name__ == "__main__":
    main()
