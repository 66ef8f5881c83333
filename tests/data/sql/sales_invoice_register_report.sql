SELECT I.InvoiceNo, I.InvoiceDate, I.InvoiceAmount, I.Tax1ID, I.Tax2ID, I.Tax1Code, I.Tax2Code, I.Tax1Rate, I.Tax2Rate, I.TaxableAmount1, I.TaxableAmount2, I.TaxableAmount3, I.TaxableAmtCode1, I.TaxableAmtCode2, I.TaxableAmtCode3, I.ExchangeRate, C.CustomerNo, C.CustomerName
From ARInv I LEFT OUTER JOIN Customer C on I.CustomerID = C.CustomerID
WHERE (I.Posted = true) AND (I.GLYear = 2000) AND (I.GLPeriod = 12)
ORDER BY I.InvoiceNo
