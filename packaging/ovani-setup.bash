# bash completion for ovani-setup: the first word is the module's target folder or /USELIBPATH
# (in any case), the second the help file's target folder; --help and --version stand alone.
_ovani_setup() {
  local cur=${COMP_WORDS[COMP_CWORD]} folder
  COMPREPLY=()
  ((COMP_CWORD > 2)) && return
  if ((COMP_CWORD == 1)); then
    [[ /USELIBPATH == "${cur^^}"* ]] && COMPREPLY+=(/USELIBPATH)
    [[ $cur == -* ]] && mapfile -t -O ${#COMPREPLY[@]} COMPREPLY < <(compgen -W '--help -h --version' -- "$cur")
  fi
  # Folders are quoted as file names are, and end with a slash to go on into.
  compopt -o filenames 2>/dev/null
  while IFS= read -r folder; do COMPREPLY+=("$folder"); done < <(compgen -d -- "$cur")
}
# A word typed within quotes, which compgen does not read, gets the shell's own folder completion.
complete -F _ovani_setup -o dirnames ovani-setup
