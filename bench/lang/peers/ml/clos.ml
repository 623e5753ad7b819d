(* Peer of bench/lang/clos.pkg, run by bench/run: closures: map and fold with lambdas. *)
let rec rev_append l acc = match l with [] -> acc | x :: r -> rev_append r (x :: acc)
let rev l = rev_append l []
let range n = let rec go i acc = if i < 0 then acc else go (i-1) (i :: acc) in go (n-1) []
let map f l = let rec go l acc = match l with [] -> rev acc | x :: r -> go r (f x :: acc) in go l []
let rec fold f acc l = match l with [] -> acc | x :: r -> fold f (f acc x) r
let () =
  let l = range 100000 and total = ref 0 in
  for k = 1 to 50 do
    let m = map (fun x -> x*3 + k) l in
    total := !total + fold (fun acc x -> (acc*31 + x) mod 1000003) 0 m
  done;
  Printf.printf "%d\n" !total
