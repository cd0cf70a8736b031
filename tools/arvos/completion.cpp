// The fixed part of the bash completion for arvos: how a command line is read and the host's
// names asked for. What it reads by (the verbs, their options and words) is written from the
// command's table (main.cpp) as the function _arvos_level before it.
#include "tools/arvos/completion.h"

namespace tool {

// Bash's dynamic scoping joins these functions: _arvos_level fills the words, slots and takes that
// _arvos declares local, and _arvos_names reads its cur, so renaming one breaks the others
// silently. _arvos walks the finished words, growing path until _arvos_level answers 0 for a verb;
// later plain words go to given, whose count picks the next slot. The verb=$? must directly follow
// the call, or another status replaces it. With --from=TEMPLATE in takes, a typed --from sets want
// to TEMPLATE; a finished value clears it, while one still being typed leaves it, so template
// names are offered. The script delimiter is needed because the text itself contains a parenthesis
// followed by a quote.
const char* const kCompletionFunctions = R"script(
# A word as the shell gives it to the program: its quotes and backslashes taken away.
_arvos_dequote() {
  local in=$1 out='' c
  case $in in
    \'*\') out=${in:1:${#in}-2} ;;
    \"*\") out=${in:1:${#in}-2} ;;
    *) while [[ -n $in ]]; do
         c=${in:0:1} in=${in:1}
         [[ $c == \\ ]] && c=${in:0:1} in=${in:1}
         out+=$c
       done ;;
  esac
  printf '%s' "$out"
}

# The host's names for WORD (the keys of the application APP) that begin with what is typed,
# quoted for the command line unless the word being typed opened a quote of its own.
_arvos_names() {
  local command=${COMP_WORDS[0]} prefix=$cur quote='' name
  [[ $command == \~/* ]] && command=$HOME/${command#\~/}
  case $prefix in
    \'* | \"*) quote=${prefix:0:1} prefix=${prefix:1} ;;
    *) prefix=$(_arvos_dequote "$prefix") ;;
  esac
  local -a names ask=(--complete "$1")
  [[ $1 == KEY ]] && ask+=("$(_arvos_dequote "$2")")
  mapfile -t names < <("$command" "${ask[@]}" 2>/dev/null)
  for name in "${names[@]}"; do
    [[ $name == "$prefix"* ]] || continue
    if [[ -n $quote ]]; then COMPREPLY+=("$name"); else COMPREPLY+=("$(printf '%q' "$name")"); fi
  done
}

_arvos() {
  local cur=${COMP_WORDS[COMP_CWORD]} path='' words slots takes want='' word i verb rest=0
  local -a given=() slot
  for ((i = 1; i < COMP_CWORD; i++)); do
    _arvos_level "$path"
    verb=$?
    word=${COMP_WORDS[i]}
    if ((!rest)) && [[ $word == -- ]]; then
      rest=1
    elif ((!rest)) && [[ $word == -?* ]]; then
      # An option with a value takes the next word, after the "=" that bash splits off.
      if [[ " $takes " == *" $word="* ]]; then
        want=${takes#*"$word="} want=${want%% *}
        [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
        ((i + 1 < COMP_CWORD)) && want='' && ((i++))
      fi
    elif ((verb == 0)); then
      given+=("$word")
    else
      path+=" $word"
    fi
  done
  _arvos_level "$path"
  verb=$?
  [[ -n $want && $cur == = ]] && cur=''
  if [[ -z $want ]] && ((verb == 0)) && { ((rest)) || [[ $cur != -* ]]; }; then
    read -ra slot <<<"$slots"
    want=${slot[${#given[@]}]}
    want=${want#[} want=${want%]}
  fi
  COMPREPLY=()
  if [[ -n $want ]]; then
    _arvos_names "$want" "${given[0]}"
  else
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
  fi
}
complete -F _arvos arvos
)script";

}  // namespace tool
