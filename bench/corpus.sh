# Sourced by the benchmark scripts: makes the benchmark corpus in $corpus
# (CORPUS=dir to place it elsewhere than build/bench-corpus), once per seed.
corpus=${CORPUS:-build/bench-corpus}
corpus_seed=20261215
if [[ "$(cat "$corpus.seed" 2>/dev/null)" != "$corpus_seed" ]]; then
  python3 bench/make_corpus.py "$corpus" --seed "$corpus_seed"
  echo "$corpus_seed" > "$corpus.seed"
fi
