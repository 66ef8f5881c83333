SELECT I.*, C.CustomerNo, C.CustomerName, C.AddressLine1, C.AddressLine2, C.City, C.StateProv, C.ZipCode, C.Country, C.CurrencyID, C.PrintStatement, C.CustomerMessage FROM ARInv I INNER JOIN Customer C ON I.CustomerID = C.CustomerID WHERE I.Owing <> 0
ORDER BY C.CustomerName, C.CustomerNo, I.InvoiceDate, I.InvoiceNo
