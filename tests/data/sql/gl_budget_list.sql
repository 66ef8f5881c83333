SELECT G.GLAccountID, G.GLAccount, G.AccountName, G.AccountType, B.* FROM GLAccnt G LEFT OUTER JOIN GLBudget B ON G.GLAccountID = B.GLAccountID
ORDER BY G.GLAccount, B.GLYear
