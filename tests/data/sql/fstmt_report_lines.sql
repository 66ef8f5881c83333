SELECT * FROM FStmtLin
WHERE StmtID=:SelectedStmtID
ORDER BY LineNo
