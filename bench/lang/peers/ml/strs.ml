(* Peer of bench/lang/strs.pkg, run by bench/run: string building: pieces into lines, then joined. *)
let () =
  let total = ref 0 and lines = ref [] in
  for j = 0 to 1999 do
    let line = ref "" in
    for k = 0 to 99 do
      let piece = "k" ^ string_of_int (j*100+k) ^ "," in
      total := !total + String.length piece;
      line := !line ^ piece
    done;
    lines := !line :: !lines
  done;
  let big = String.concat "" (List.rev !lines) in
  Printf.printf "%d %d\n" !total (String.length big)
