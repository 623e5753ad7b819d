(* Peer of bench/lang/empty.pkg, run by bench/run: start-up: a program that does nothing. *)
let () = ()
