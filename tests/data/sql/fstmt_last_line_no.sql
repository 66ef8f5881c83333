SELECT max(Seq), max(LineNo) FROM FStmtLin
WHERE StmtID=:StmtID 
