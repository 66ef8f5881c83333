SELECT GLHistID, GLAccountID, TransDate, Source, Amount, TransDescription, VendorID, CustomerID FROM GLHist
WHERE GLAccountID=:SelectedGLAccountID
ORDER BY TransDate, GLHistID
